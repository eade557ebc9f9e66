/*
 * Opens a VMDK image with libvmdk and wraps it as a device of its media size. The handle is opened
 * first, then told where the extents lie, and then opens them; the size is read last, and the
 * first failing step ends the chain.
 */
#include "source/ContainerDevice.h"
#include "source/LibraryImage.h"

#include <filesystem>
#include <libvmdk.h>

namespace velmora {

namespace {

using Vmdk = LibraryFunctions<libvmdk_handle_initialize, libvmdk_handle_read_buffer_at_offset,
                              libvmdk_handle_get_media_size, libvmdk_handle_close, libvmdk_handle_free,
                              libvmdk_error_sprint, libvmdk_error_free>;

constexpr const char* LibraryRefused = "libvmdk could not read the image";

} // namespace

ContainerOpening OpenVmdkImage(const std::string& path)
{
    LibraryImage<Vmdk> image;
    std::uint64_t mediaBytes = 0;
    // A descriptor names its extent files relative to its own folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    // A bare name such as "disk.vmdk" has an empty parent path, which means the current folder.
    if (folder.empty()) folder = ".";
    if (!image.OpenFile(libvmdk_handle_open, path, LIBVMDK_OPEN_READ) ||
        !image.Run(libvmdk_handle_set_extent_data_files_path, folder.c_str(), folder.size()) ||
        !image.Run(libvmdk_handle_open_extent_data_files) || !image.ReadMediaSize(mediaBytes))
        return image.ErrorText(LibraryRefused);
    return image.MakeDevice(path, mediaBytes);
}

} // namespace velmora
