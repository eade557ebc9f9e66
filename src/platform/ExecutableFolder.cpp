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

std::string WorkFolder()
{
    return WorkFolderFor(ExecutableFolder());
}

std::string WorkFolderFor(const std::string& executableFolder)
{
    std::error_code error;
    if (std::filesystem::is_directory(executableFolder + "/Languages", error)) return executableFolder;
    // The build sets where the data folder lies as seen from the folder of the programs.
    const std::filesystem::path installed = std::filesystem::path(executableFolder) / VELMORA_DATA_FROM_BINARY_FOLDER;
    return installed.lexically_normal().string();
}

} // namespace velmora
