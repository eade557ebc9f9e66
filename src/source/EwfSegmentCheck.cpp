/*
 * Walks each segment file from section descriptor to section descriptor and compares the offsets
 * found there with the file's size; what the sections hold is not read. A file's walk finishes at
 * its done or next section, then the following file is walked. The first cut found is returned. A
 * file that cannot be read, or a chain that makes no sense, ends the whole check with no result,
 * and the opener then falls back on its own reason.
 */
#include "source/EwfSegmentCheck.h"

#include "platform/FileVolumeDevice.h"
#include "volume/LittleEndianReader.h"

#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace velmora {

namespace {

// An EWF segment file: a 13-byte file header, then sections, each led by a 76-byte
// descriptor that gives its type and the offset of the next one.
constexpr std::string_view SegmentSignature{"EVF\x09\x0d\x0a\xff\x00", 8};
constexpr std::uint64_t FileHeaderBytes = 13;
constexpr std::size_t DescriptorBytes = 76;
constexpr std::size_t TypeBytes = 16;
constexpr std::size_t NextOffset = 16;
// A segment holds a few sections per 64 MiB of disk; far more is a damaged chain.
constexpr int MaxSections = 1 << 16;

std::string SectionType(std::span<const std::byte> descriptor)
{
    // A type that fills all 16 bytes has no zero to end it: find then gives npos and substr keeps
    // the whole field.
    std::string type(reinterpret_cast<const char*>(descriptor.data()), TypeBytes);
    return type.substr(0, type.find('\0'));
}

} // namespace

std::optional<ContainerProblem> FindEwfSegmentCut(const std::vector<std::string>& segmentPaths)
{
    for (std::size_t index = 0; index < segmentPaths.size(); ++index) {
        const std::string& path = segmentPaths[index];
        const std::string name = std::filesystem::path(path).filename().string();
        std::error_code error;
        const std::uint64_t fileBytes = std::filesystem::file_size(path, error);
        if (error) return std::nullopt;
        const FileVolumeDevice file(path);
        std::vector<std::byte> header(FileHeaderBytes);
        if (fileBytes < FileHeaderBytes || !file.ReadAt(0, header) ||
            std::memcmp(header.data(), SegmentSignature.data(), SegmentSignature.size()) != 0)
            return std::nullopt;

        std::uint64_t offset = FileHeaderBytes;
        std::vector<std::byte> descriptor(DescriptorBytes);
        for (int section = 0;; ++section) {
            if (section == MaxSections) return std::nullopt;
            // offset is at most fileBytes here, from the header check or the test of next below,
            // so the sum cannot wrap. In a file of 1000 bytes a descriptor at 950 would need 1026.
            if (offset + DescriptorBytes > fileBytes)
                return ContainerProblem{
                    .Fault = ContainerFault::SegmentEndsInHeader, .Name = name, .At = offset, .FileBytes = fileBytes};
            if (!file.ReadAt(offset, descriptor)) return std::nullopt;
            const std::string type = SectionType(descriptor);
            const std::uint64_t next = *LittleEndianReader(descriptor).U64(NextOffset);
            // The two closing types are handled before next is judged, so their own offset need
            // not lead forward.
            if (type == "done") break;
            if (type == "next") {
                if (index + 1 == segmentPaths.size())
                    return ContainerProblem{.Fault = ContainerFault::SegmentMissing, .Name = name};
                break;
            }
            // Each step has to move forward, or a damaged chain could circle. A next equal to
            // fileBytes passes both tests, and the following turn reports the descriptor that
            // should start there.
            if (next <= offset) return std::nullopt;
            if (next > fileBytes)
                return ContainerProblem{.Fault = ContainerFault::SegmentEndsInSection,
                                        .Name = name,
                                        .Detail = type,
                                        .End = next,
                                        .FileBytes = fileBytes};
            offset = next;
        }
    }
    return std::nullopt;
}

} // namespace velmora
