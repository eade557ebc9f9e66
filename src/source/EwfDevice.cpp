#include "source/ContainerDevice.h"
#include "source/EwfSegmentCheck.h"
#include "source/LibraryImage.h"

#include <libewf.h>

#include <vector>

namespace velmora {

namespace {

using Ewf = LibraryFunctions<libewf_handle_initialize, libewf_handle_read_random, libewf_handle_get_media_size,
                             libewf_handle_close, libewf_handle_free, libewf_error_sprint, libewf_error_free>;

constexpr const char* LibraryRefused = "libewf could not read the image";

constexpr const char* IncompleteSegments =
    "libewf finds its segment files incomplete: the image was cut short, or a segment file is missing";

// The segment files' names as libewf finds them from the first one (.E02, .E03, ...).
struct SegmentNames {
    char** Names = nullptr;
    int Count = 0;
    ~SegmentNames()
    {
        if (Names) libewf_glob_free(Names, Count, nullptr);
    }
};

// Where a segment file is cut short says more than the reason libewf gives.
std::string SegmentCutOr(const std::vector<std::string>& segmentPaths, std::string reason)
{
    return FindEwfSegmentCut(segmentPaths).value_or(std::move(reason));
}

} // namespace

ContainerOpening OpenEwfImage(const std::string& path)
{
    LibraryImage<Ewf> image;
    std::vector<std::string> segmentPaths;
    std::uint64_t mediaBytes = 0;
    {
        SegmentNames segments;
        if (!image.Call(libewf_glob, path.c_str(), path.size(), LIBEWF_FORMAT_UNKNOWN, &segments.Names, &segments.Count))
            return image.ErrorText(LibraryRefused);
        segmentPaths.assign(segments.Names, segments.Names + segments.Count);
        if (!image.Initialize() || !image.Run(libewf_handle_open, segments.Names, segments.Count, LIBEWF_OPEN_READ) ||
            !image.ReadMediaSize(mediaBytes))
            return SegmentCutOr(segmentPaths, image.ErrorText(LibraryRefused));
    }
    // libewf opens a segment file cut short and reads what it lost as zeros, or refuses it
    // without saying why; such an image is refused, as a cut QCOW2 is, with where it ends.
    if (libewf_handle_segment_files_corrupted(image.Get(), nullptr) == 1)
        return SegmentCutOr(segmentPaths, IncompleteSegments);
    return image.MakeDevice(path, mediaBytes);
}

} // namespace velmora
