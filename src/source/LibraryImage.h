#pragma once

#include "source/ContainerDevice.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <sys/types.h>
#include <utility>

namespace velmora {

// libewf, libvhdi, libvmdk and libqcow share one API shape: a handle made by _initialize,
// opened read-only, read at an offset, closed and freed; each call may write an error object,
// printed with _error_sprint and freed with _error_free. A format names its library's
// functions once (see VhdiDevice.cpp) and gets the handle's life and errors from here.
template <typename InitializeFunction>
struct LibraryTypes;
template <typename H, typename E>
struct LibraryTypes<int (*)(H**, E**)> {
    using Handle = H;
    using Error = E;
};

template <auto InitializeFunction, auto ReadFunction, auto MediaSizeFunction, auto CloseFunction,
          auto FreeFunction, auto ErrorSprintFunction, auto ErrorFreeFunction>
struct LibraryFunctions {
    using Handle = typename LibraryTypes<decltype(InitializeFunction)>::Handle;
    using Error = typename LibraryTypes<decltype(InitializeFunction)>::Error;
    static constexpr auto Initialize = InitializeFunction;
    static constexpr auto Read = ReadFunction;
    static constexpr auto MediaSize = MediaSizeFunction;
    static constexpr auto Close = CloseFunction;
    static constexpr auto Free = FreeFunction;
    static constexpr auto ErrorSprint = ErrorSprintFunction;
    static constexpr auto ErrorFree = ErrorFreeFunction;
};

// The message of a library's error object, which is freed; `fallback` when there is none.
template <typename Error, typename Sprint, typename Free>
std::string TakeLibraryError(Error*& error, Sprint sprint, Free free, const char* fallback)
{
    std::string text = fallback;
    if (error) {
        char message[512] = {};
        if (sprint(error, message, sizeof message) > 0) {
            text = message;
            // The libraries stack their messages one per line; the last is the root cause.
            while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
            if (const auto lastLine = text.rfind('\n'); lastLine != std::string::npos) text = text.substr(lastLine + 1);
        }
        free(&error);
    }
    return text;
}

// A container device over an open library handle, which it closes and frees last.
template <typename Library>
class LibraryDevice : public ContainerDevice {
public:
    using Handle = typename Library::Handle;

    LibraryDevice(std::string path, std::uint64_t mediaBytes, Handle* handle)
        : ContainerDevice(std::move(path), mediaBytes), handle_(handle) {}
    ~LibraryDevice() override
    {
        Library::Close(handle_, nullptr);
        Library::Free(&handle_, nullptr);
    }
    LibraryDevice(const LibraryDevice&) = delete;
    LibraryDevice& operator=(const LibraryDevice&) = delete;

protected:
    std::int64_t ReadFromLibrary(std::uint64_t byteOffset, std::span<std::byte> buffer) const override
    {
        typename Library::Error* error = nullptr;
        const auto got = Library::Read(handle_, buffer.data(), buffer.size(), static_cast<off64_t>(byteOffset), &error);
        if (error) Library::ErrorFree(&error);
        return got;
    }

private:
    Handle* handle_;
};

// A handle while it is being opened and checked. Each step keeps the library's error for
// ErrorText; whatever is not handed to a device is closed and freed on the way out.
template <typename Library>
class LibraryImage {
public:
    using Handle = typename Library::Handle;
    using Error = typename Library::Error;

    LibraryImage() = default;
    ~LibraryImage()
    {
        if (error_) Library::ErrorFree(&error_);
        if (handle_) {
            Library::Close(handle_, nullptr);
            Library::Free(&handle_, nullptr);
        }
    }
    LibraryImage(const LibraryImage&) = delete;
    LibraryImage& operator=(const LibraryImage&) = delete;

    bool Initialize() { return Library::Initialize(&handle_, &error_) == 1; }

    // Runs `step(handle, args..., &error)`: true when the library says it succeeded.
    template <typename Step, typename... Args>
    bool Run(Step step, Args&&... args)
    {
        return Call(step, handle_, std::forward<Args>(args)...);
    }

    // The same for a call of the library that takes no handle: `function(args..., &error)`.
    template <typename Function, typename... Args>
    bool Call(Function function, Args&&... args)
    {
        return function(std::forward<Args>(args)..., &error_) == 1;
    }

    // The first steps of every single-file format: a handle, opened read-only on `path`.
    template <typename Open>
    bool OpenFile(Open open, const std::string& path, int readAccess)
    {
        return Initialize() && Run(open, path.c_str(), readAccess);
    }

    bool ReadMediaSize(std::uint64_t& mediaBytes) { return Run(Library::MediaSize, &mediaBytes); }

    Handle* Get() const { return handle_; }

    // The library's reason for the step that failed, or `fallback` when it gave none.
    std::string ErrorText(const char* fallback)
    {
        return TakeLibraryError(error_, Library::ErrorSprint, Library::ErrorFree, fallback);
    }

    // Hands the handle to a new device of type `Device` (LibraryDevice or one derived from it).
    template <typename Device = LibraryDevice<Library>, typename... Extra>
    std::shared_ptr<ContainerDevice> MakeDevice(std::string path, std::uint64_t mediaBytes, Extra&&... extra)
    {
        return std::make_shared<Device>(std::move(path), mediaBytes, std::exchange(handle_, nullptr),
                                        std::forward<Extra>(extra)...);
    }

private:
    Handle* handle_ = nullptr;
    Error* error_ = nullptr;
};

} // namespace velmora
