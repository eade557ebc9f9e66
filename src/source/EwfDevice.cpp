#include "source/ContainerDevice.h"
#include "source/EwfSegmentCheck.h"
#include "source/LibraryError.h"

#include <libewf.h>

#include <optional>
#include <vector>

namespace velmora {

namespace {

ContainerProblem ErrorText(libewf_error_t*& error)
{
    return LibraryRefusal("libewf", TakeLibraryError(error, libewf_error_sprint, libewf_error_free));
}

class EwfDevice final : public ContainerDevice {
public:
    EwfDevice(std::string path, std::uint64_t mediaBytes, libewf_handle_t* handle)
        : ContainerDevice(std::move(path), mediaBytes), handle_(handle) {}
    ~EwfDevice() override
    {
        libewf_handle_close(handle_, nullptr);
        libewf_handle_free(&handle_, nullptr);
    }

protected:
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        libewf_error_t* error = nullptr;
        const ssize_t got = libewf_handle_read_random(handle_, buffer.data(), buffer.size(),
                                                      static_cast<off64_t>(byteOffset), &error);
        if (error) libewf_error_free(&error);
        return got;
    }

private:
    libewf_handle_t* handle_;
};

} // namespace

ContainerOpening OpenEwfImage(const std::string& path)
{
    libewf_error_t* error = nullptr;
    char** segments = nullptr;
    int segmentCount = 0;
    // The first segment names the rest (.E02, .E03, ...).
    if (libewf_glob(path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &segments, &segmentCount, &error) != 1)
        return ErrorText(error);

    const std::vector<std::string> segmentPaths(segments, segments + segmentCount);
    libewf_handle_t* handle = nullptr;
    size64_t mediaBytes = 0;
    const bool opened = libewf_handle_initialize(&handle, &error) == 1 &&
                        libewf_handle_open(handle, segments, segmentCount, LIBEWF_OPEN_READ, &error) == 1 &&
                        libewf_handle_get_media_size(handle, &mediaBytes, &error) == 1;
    libewf_glob_free(segments, segmentCount, nullptr);
    // libewf opens a segment file cut short and reads what it lost as zeros, or refuses it
    // without saying why; such an image is refused, as a cut QCOW2 is, with where it ends.
    const bool incomplete = opened && libewf_handle_segment_files_corrupted(handle, nullptr) == 1;
    if (!opened || incomplete) {
        std::optional<ContainerProblem> reason = FindEwfSegmentCut(segmentPaths);
        if (!reason) reason = incomplete ? ContainerProblem{ContainerFault::SegmentsIncomplete} : ErrorText(error);
        if (error) libewf_error_free(&error);
        if (handle) {
            libewf_handle_close(handle, nullptr);
            libewf_handle_free(&handle, nullptr);
        }
        return *reason;
    }
    return std::make_shared<EwfDevice>(path, mediaBytes, handle);
}

} // namespace velmora
