#include "platform/ExecutableFolder.h"

#include <filesystem>
#include <system_error>

namespace velmora {

std::string ExecutableFolder()
{
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return ".";
    return executable.parent_path().string();
}

} // namespace velmora
