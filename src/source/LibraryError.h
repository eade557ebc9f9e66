#pragma once

#include <string>

namespace velmora {

// The message of a libyal library's error object (libewf, libvhdi, libvmdk, libqcow all
// share the shape), which is freed; empty when there is none.
template <typename Error, typename Sprint, typename Free>
std::string TakeLibraryError(Error*& error, Sprint sprint, Free free)
{
    std::string text;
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

} // namespace velmora
