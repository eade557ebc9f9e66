#include "source/ContainerDevice.h"
#include "source/LibraryError.h"
#include "source/QcowClusterCheck.h"

#include <libqcow.h>

#include <algorithm>
#include <optional>

namespace velmora {

namespace {

ContainerProblem ErrorText(libqcow_error_t*& error)
{
    return LibraryRefusal("libqcow", TakeLibraryError(error, libqcow_error_sprint, libqcow_error_free));
}

class QcowDevice final : public ContainerDevice {
public:
    QcowDevice(std::string path, std::uint64_t mediaBytes, libqcow_file_t* file, QcowZeroClusters zeros)
        : ContainerDevice(std::move(path), mediaBytes), file_(file), zeros_(std::move(zeros)) {}
    ~QcowDevice() override
    {
        libqcow_file_close(file_, nullptr);
        libqcow_file_free(&file_, nullptr);
    }

protected:
    // Zero clusters are served here, as zeros, and the library is asked only for the bytes up to
    // the next of them: it would read other bytes in their place.
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        const auto stretch = zeros_.At(byteOffset, buffer.size());
        if (stretch.Zeros) {
            std::fill_n(buffer.begin(), stretch.Bytes, std::byte{0});
            return static_cast<std::int64_t>(stretch.Bytes);
        }
        buffer = buffer.first(stretch.Bytes);
        libqcow_error_t* error = nullptr;
        const ssize_t got = libqcow_file_read_buffer_at_offset(file_, buffer.data(), buffer.size(),
                                                               static_cast<off64_t>(byteOffset), &error);
        if (error) libqcow_error_free(&error);
        return got;
    }

private:
    libqcow_file_t* file_;
    QcowZeroClusters zeros_;
};

} // namespace

ContainerOpening OpenQcowImage(const std::string& path)
{
    libqcow_error_t* error = nullptr;
    libqcow_file_t* file = nullptr;
    size64_t mediaBytes = 0;
    size_t backingNameSize = 0;
    const bool opened = libqcow_file_initialize(&file, &error) == 1 &&
                        libqcow_file_open(file, path.c_str(), LIBQCOW_OPEN_READ, &error) == 1 &&
                        libqcow_file_get_media_size(file, &mediaBytes, &error) == 1;
    std::optional<ContainerProblem> reason;
    QcowClusterMapCheck map;
    if (!opened) reason = ErrorText(error);
    else if (libqcow_file_get_utf8_backing_filename_size(file, &backingNameSize, nullptr) == 1 && backingNameSize > 1)
        reason = ContainerProblem{.Fault = ContainerFault::OverlayImage, .Name = path};
    else {
        map = CheckQcowClusterMap(path);
        if (auto* fault = std::get_if<ContainerProblem>(&map)) reason = std::move(*fault);
    }
    if (reason) {
        if (file) {
            libqcow_file_close(file, nullptr);
            libqcow_file_free(&file, nullptr);
        }
        return *reason;
    }
    return std::make_shared<QcowDevice>(path, mediaBytes, file, std::get<QcowZeroClusters>(std::move(map)));
}

} // namespace velmora
