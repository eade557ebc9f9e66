/*
 * Gets a file's first bytes by running the restore's own stream writer on a shortened layout. The
 * decoded layout is cut to the wanted length, written into an anonymous memory file and read back
 * from offset 0.
 */
#include "recovery/FileStart.h"

#include "platform/DescriptorRead.h"
#include "recovery/ListedStream.h"
#include "recovery/OutputFolder.h"

#include <algorithm>
#include <sys/mman.h>

namespace velmora {

FileStart ReadFileStart(const ScanState& state, std::u16string_view section, std::u16string_view key,
                        std::int64_t recordOffset, std::int64_t maxBytes)
{
    FileStart start;
    ListedStream listed = DecodeListedStream(state, section, key, recordOffset);
    if (listed.Problem != ItemOutcome::Exact) {
        start.Problem = listed.Problem;
        return start;
    }
    StreamLayout& layout = listed.Record.Layout;
    // A negative maxBytes counts as 0; cast to an unsigned size it would turn into a huge one and
    // cut nothing.
    const auto cut = std::max<std::int64_t>(maxBytes, 0);
    if (layout.Resident) {
        start.FileSize = static_cast<std::int64_t>(layout.ResidentBytes.size());
        layout.ResidentBytes.resize(std::min(layout.ResidentBytes.size(), static_cast<std::size_t>(cut)));
    } else {
        start.FileSize = layout.Size;
        layout.Size = std::min(layout.Size, cut);
        // The valid length must not pass the cut size. For maxBytes 4096, Size 10000 and ValidSize
        // 6000 both become 4096, while a ValidSize of 1000 stays and the rest reads as zeros.
        layout.ValidSize = std::min(layout.ValidSize, layout.Size);
    }

    // The one stream writer produces the bytes, into memory that holds no file.
    UniqueFd memory = UniqueFd::Adopt(::memfd_create("velmora-preview", MFD_CLOEXEC));
    if (!memory) {
        start.Problem = ItemOutcome::WriteFailed;
        return start;
    }
    RestoreHost quiet;
    ByteBuffer buffer;
    const StreamWritten written = WriteStream(layout, state.ScannedVolume, memory.Get(), quiet, [] { return true; },
                                              buffer, false);
    if (written.WriteError) {
        start.Problem = ItemOutcome::WriteFailed;
        return start;
    }
    start.Bytes.resize(static_cast<std::size_t>(written.Bytes));
    // Shrinks Bytes to what was really read back, so a short read leaves no made-up zeros at the
    // end.
    start.Bytes.resize(ReadDescriptorAt(memory.Get(), 0, start.Bytes).Bytes);
    start.Zeros = written.Zeros;
    if (start.Bytes.empty()) start.Problem = ItemOutcome::NoData;
    return start;
}

} // namespace velmora
