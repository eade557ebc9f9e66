/*
 * Opens a QCOW image through libqcow and wraps it in a device that fills in zero clusters itself.
 * Opening collects those clusters while checking the map, and the device then consults them on
 * each library read.
 */
#include "source/ContainerDevice.h"
#include "source/LibraryImage.h"
#include "source/QcowClusterCheck.h"

#include <libqcow.h>

#include <algorithm>

namespace velmora {

namespace {

using Qcow = LibraryFunctions<libqcow_file_initialize, libqcow_file_read_buffer_at_offset, libqcow_file_get_media_size,
                              libqcow_file_close, libqcow_file_free, libqcow_error_sprint, libqcow_error_free>;

constexpr const char* LibraryRefused = "libqcow could not read the image";

class QcowDevice final : public LibraryDevice<Qcow> {
public:
    QcowDevice(std::string path, std::uint64_t mediaBytes, libqcow_file_t* file, QcowZeroClusters zeros)
        : LibraryDevice(std::move(path), mediaBytes, file), zeros_(std::move(zeros)) {}

protected:
    // Zero clusters are served here, as zeros, and the library is asked only for the bytes up to
    // the next of them: it would read other bytes in their place.
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        // A read stops where zeros and other data meet, so it can return less than asked. If 4096
        // bytes are wanted and a zero run begins 1024 bytes on, the library gets a 1024-byte
        // buffer; the zeros need another call.
        const auto stretch = zeros_.At(byteOffset, buffer.size());
        if (stretch.Zeros) {
            std::fill_n(buffer.begin(), stretch.Bytes, std::byte{0});
            return static_cast<std::int64_t>(stretch.Bytes);
        }
        return LibraryDevice::ReadFromLibrary(byteOffset, buffer.first(stretch.Bytes));
    }

private:
    QcowZeroClusters zeros_;
};

} // namespace

ContainerOpening OpenQcowImage(const std::string& path)
{
    LibraryImage<Qcow> image;
    std::uint64_t mediaBytes = 0;
    size_t backingNameSize = 0;
    if (!image.OpenFile(libqcow_file_open, path, LIBQCOW_OPEN_READ) || !image.ReadMediaSize(mediaBytes))
        return image.ErrorText(LibraryRefused);
    // The size counts the terminating null, so 1 means an empty name.
    if (libqcow_file_get_utf8_backing_filename_size(image.Get(), &backingNameSize, nullptr) == 1 && backingNameSize > 1)
        return "an overlay image holds only changes to its backing file: convert the chain to a raw image first "
               "(qemu-img convert -O raw " + path + " disk.img)";
    // The check opens the path by itself and must pass before a device exists, because later reads
    // rely on its zero runs.
    QcowClusterMapCheck map = CheckQcowClusterMap(path);
    if (auto* fault = std::get_if<std::string>(&map)) return std::move(*fault);
    return image.MakeDevice<QcowDevice>(path, mediaBytes, std::get<QcowZeroClusters>(std::move(map)));
}

} // namespace velmora
