/*
 * Opens a VHD or VHDX image with libvhdi and wraps it as a device of its media size. The checks
 * run in order and stop at the first failure, since size and disk type can be asked only of an
 * open file.
 */
#include "source/ContainerDevice.h"
#include "source/LibraryImage.h"

#include <libvhdi.h>

namespace velmora {

namespace {

using Vhdi = LibraryFunctions<libvhdi_file_initialize, libvhdi_file_read_buffer_at_offset, libvhdi_file_get_media_size,
                              libvhdi_file_close, libvhdi_file_free, libvhdi_error_sprint, libvhdi_error_free>;

constexpr const char* LibraryRefused = "libvhdi could not read the image";

} // namespace

ContainerOpening OpenVhdiImage(const std::string& path)
{
    LibraryImage<Vhdi> image;
    std::uint64_t mediaBytes = 0;
    std::uint32_t diskType = 0;
    if (!image.OpenFile(libvhdi_file_open, path, LIBVHDI_OPEN_READ) || !image.ReadMediaSize(mediaBytes) ||
        !image.Run(libvhdi_file_get_disk_type, &diskType))
        return image.ErrorText(LibraryRefused);
    // Refused before a device is made, because sectors absent from this file would have to come
    // from the parent.
    if (diskType == LIBVHDI_DISK_TYPE_DIFFERENTIAL)
        return "a differencing image holds only changes to its parent: convert the chain to a raw image first "
               "(qemu-img convert -O raw " + path + " disk.img)";
    return image.MakeDevice(path, mediaBytes);
}

} // namespace velmora
