#include "scan/LiveFolders.h"

#include "scan/DeletedScan.h"
#include "text/NameCase.h"
#include "volume/AttributeWalk.h"
#include "volume/LittleEndianReader.h"
#include "volume/RecordLayout.h"
#include "volume/UpdateSequence.h"

#include <vector>

namespace velmora {

namespace {

constexpr std::size_t MaxComponents = MaxPathLength / 2;

// The lookup key: the parent record's eight bytes as four UTF-16 units, then the name.
std::u16string Key(std::uint64_t parent, std::u16string_view name)
{
    std::u16string key(4, u'\0');
    for (int i = 0; i < 4; ++i) key[static_cast<std::size_t>(i)] = static_cast<char16_t>(parent >> (16 * i));
    key += Upcase(name);
    return key;
}

} // namespace

void NoteLiveFolderNames(std::span<const std::byte> record, std::uint64_t /*number*/, std::vector<std::byte>& fixedCopy,
                         const std::function<void(std::u16string key)>& emit)
{
    const LittleEndianReader header(record);
    if (!HasRecordSignature(record) || !IsRecordInUse(header)) return;
    // One walk: where the names are, and whether this is a folder. Every name of the
    // folder counts, its DOS alias too: a path may use either. The walk reads the
    // record before its fixups, so a chain that reads as damaged past a stride end
    // still gives what lay before.
    std::size_t names[8];
    std::size_t nameCount = 0;
    bool folder = false;
    WalkAttributes(record, [&](const AttributeHeader& attribute) {
        const std::uint32_t type = attribute.Type;
        if (type == AttributeType::FileName && nameCount < std::size(names)) names[nameCount++] = attribute.Position;
        if (type == AttributeType::IndexRoot || type == AttributeType::IndexAllocation) folder = true;
        return true;
    });
    if (!folder) return;
    // Names normally lie before the first stride's end; only then may the fixups be
    // skipped. They go to a copy, as everywhere: the record stays as it was read.
    std::span<const std::byte> read = record;
    bool fixed = false;
    for (std::size_t i = 0; i < nameCount; ++i) {
        const std::size_t value = names[i] + ResidentValueStart;
        const std::size_t nameLengthAt = value + FileNameField::NameLength;
        const std::size_t nameEnd =
            value + FileNameField::Name + 2 * std::size_t{LittleEndianReader(read).U8(nameLengthAt).value_or(255)};
        if (!fixed && (nameLengthAt >= UpdateSequenceStride - 2 || nameEnd > UpdateSequenceStride - 2)) {
            if (!CopyWithFixups(record, fixedCopy)) break;
            read = fixedCopy;
            fixed = true;
        }
        FileNameFields name;
        if (ReadFileName(read, names[i], name)) emit(Key(name.ParentRecord, name.Name));
    }
}

bool LiveFolders::Exists(const std::u16string& folderPath) const
{
    const auto firstSlash = folderPath.find(u'\\');
    if (firstSlash == std::u16string::npos) return false;
    std::uint64_t current = static_cast<std::uint64_t>(RootFolderRecord);
    std::size_t position = firstSlash + 1, components = 0;
    while (position < folderPath.size()) {
        const auto slash = folderPath.find(u'\\', position);
        const auto end = slash == std::u16string::npos ? folderPath.size() : slash;
        const auto found = folders_.find(Key(current, std::u16string_view(folderPath).substr(position, end - position)));
        if (found == folders_.end() || ++components > MaxComponents) return false;
        current = found->second;
        position = end + 1;
    }
    return true;
}

} // namespace velmora
