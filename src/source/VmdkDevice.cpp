#include "source/ContainerDevice.h"
#include "source/LibraryError.h"

#include <filesystem>
#include <libvmdk.h>

namespace velmora {

namespace {

ContainerProblem ErrorText(libvmdk_error_t*& error)
{
    return LibraryRefusal("libvmdk", TakeLibraryError(error, libvmdk_error_sprint, libvmdk_error_free));
}

class VmdkDevice final : public ContainerDevice {
public:
    VmdkDevice(std::string path, std::uint64_t mediaBytes, libvmdk_handle_t* handle)
        : ContainerDevice(std::move(path), mediaBytes), handle_(handle) {}
    ~VmdkDevice() override
    {
        libvmdk_handle_close(handle_, nullptr);
        libvmdk_handle_free(&handle_, nullptr);
    }

protected:
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        libvmdk_error_t* error = nullptr;
        const ssize_t got = libvmdk_handle_read_buffer_at_offset(handle_, buffer.data(), buffer.size(),
                                                                 static_cast<off64_t>(byteOffset), &error);
        if (error) libvmdk_error_free(&error);
        return got;
    }

private:
    libvmdk_handle_t* handle_;
};

} // namespace

ContainerOpening OpenVmdkImage(const std::string& path)
{
    libvmdk_error_t* error = nullptr;
    libvmdk_handle_t* handle = nullptr;
    size64_t mediaBytes = 0;
    // A descriptor names its extent files relative to its own folder.
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const bool opened = libvmdk_handle_initialize(&handle, &error) == 1 &&
                        libvmdk_handle_open(handle, path.c_str(), LIBVMDK_OPEN_READ, &error) == 1 &&
                        libvmdk_handle_set_extent_data_files_path(handle, folder.c_str(), folder.size(), &error) == 1 &&
                        libvmdk_handle_open_extent_data_files(handle, &error) == 1 &&
                        libvmdk_handle_get_media_size(handle, &mediaBytes, &error) == 1;
    if (!opened) {
        ContainerProblem reason = ErrorText(error);
        if (handle) {
            libvmdk_handle_close(handle, nullptr);
            libvmdk_handle_free(&handle, nullptr);
        }
        return reason;
    }
    return std::make_shared<VmdkDevice>(path, mediaBytes, handle);
}

} // namespace velmora
