#include "source/ContainerDevice.h"
#include "source/LibraryError.h"

#include <libvhdi.h>

#include <optional>

namespace velmora {

namespace {

ContainerProblem ErrorText(libvhdi_error_t*& error)
{
    return LibraryRefusal("libvhdi", TakeLibraryError(error, libvhdi_error_sprint, libvhdi_error_free));
}

class VhdiDevice final : public ContainerDevice {
public:
    VhdiDevice(std::string path, std::uint64_t mediaBytes, libvhdi_file_t* file)
        : ContainerDevice(std::move(path), mediaBytes), file_(file) {}
    ~VhdiDevice() override
    {
        libvhdi_file_close(file_, nullptr);
        libvhdi_file_free(&file_, nullptr);
    }

protected:
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        libvhdi_error_t* error = nullptr;
        const ssize_t got = libvhdi_file_read_buffer_at_offset(file_, buffer.data(), buffer.size(),
                                                               static_cast<off64_t>(byteOffset), &error);
        if (error) libvhdi_error_free(&error);
        return got;
    }

private:
    libvhdi_file_t* file_;
};

} // namespace

ContainerOpening OpenVhdiImage(const std::string& path)
{
    libvhdi_error_t* error = nullptr;
    libvhdi_file_t* file = nullptr;
    size64_t mediaBytes = 0;
    std::uint32_t diskType = 0;
    const bool opened = libvhdi_file_initialize(&file, &error) == 1 &&
                        libvhdi_file_open(file, path.c_str(), LIBVHDI_OPEN_READ, &error) == 1 &&
                        libvhdi_file_get_media_size(file, &mediaBytes, &error) == 1 &&
                        libvhdi_file_get_disk_type(file, &diskType, &error) == 1;
    std::optional<ContainerProblem> reason;
    if (!opened) reason = ErrorText(error);
    else if (diskType == LIBVHDI_DISK_TYPE_DIFFERENTIAL)
        reason = ContainerProblem{.Fault = ContainerFault::DifferencingImage, .Name = path};
    if (reason) {
        if (file) {
            libvhdi_file_close(file, nullptr);
            libvhdi_file_free(&file, nullptr);
        }
        return *reason;
    }
    return std::make_shared<VhdiDevice>(path, mediaBytes, file);
}

} // namespace velmora
