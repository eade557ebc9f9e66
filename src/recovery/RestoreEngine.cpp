#include "recovery/RestoreEngine.h"

#include "recovery/FileData.h"
#include "recovery/OutputFolder.h"
#include "recovery/OutputNames.h"
#include "scan/ResultEntry.h"
#include "text/Utf.h"
#include "volume/RecordDecoder.h"

#include <cstring>
#include <optional>

namespace velmora {

namespace {

std::string ErrorText(int error) { return std::strerror(error); }

// The folder the last item went into, kept open for the items after it.
class SubFolderCache {
public:
    explicit SubFolderCache(int root) : root_(root) {}

    // The descriptor of the item's folder, or -1 with the error of the last attempt.
    int Open(const std::vector<std::u16string>& subFolders, int& error)
    {
        if (subFolders.empty()) return root_;
        if (folder_ && subFolders == names_) return folder_.Get();
        names_.clear();
        UniqueFd current;
        int parent = root_;
        for (std::size_t depth = 1; depth <= subFolders.size(); ++depth) {
            UniqueFd next = UniqueFd::Failure(EINVAL);
            if (auto name = OutputName(subFolders[depth - 1])) next = OpenSubFolder(parent, *name);
            if (!next && !FolderCannotTakeFiles(next.Error()))
                next = OpenSubFolder(parent, SubstituteFolderName(depth));
            if (!next) {
                folder_ = UniqueFd();
                error = next.Error();
                return -1;
            }
            current = std::move(next);
            parent = current.Get();
        }
        folder_ = std::move(current);
        names_ = subFolders;
        return folder_.Get();
    }

private:
    int root_;
    std::vector<std::u16string> names_;
    UniqueFd folder_;
};

class Restore {
public:
    Restore(ScanState& state, RestoreHost& host, int root) : state_(state), host_(host), folders_(root) {}

    ItemOutcome Item(const RestoreItem& item);
    const std::string& Problem() const { return problem_; }

private:
    UniqueFd CreateOutput(int folder, const RestoreItem& item);

    ScanState& state_;
    RestoreHost& host_;
    SubFolderCache folders_;
    ByteBuffer buffer_;
    std::string problem_;
};

UniqueFd Restore::CreateOutput(int folder, const RestoreItem& item)
{
    UniqueFd out = UniqueFd::Failure(EINVAL);
    if (auto name = OutputName(item.Key)) out = CreateOutputFile(folder, *name);
    if (!out && !FolderCannotTakeFiles(out.Error()))
        out = CreateOutputFile(folder, SubstituteFileName(item.RowPosition, item.Key));
    return out;
}

ItemOutcome Restore::Item(const RestoreItem& item)
{
    const auto value = state_.Results.Read(item.Section, item.Key);
    if (!value) return ItemOutcome::NoEntry;
    const auto entry = ParseEntryValue(*value);
    if (!entry || entry->RecordOffset == 0) return ItemOutcome::NoEntry;

    int error = 0;
    const int folder = folders_.Open(item.SubFolders, error);
    UniqueFd out = folder < 0 ? UniqueFd::Failure(error) : CreateOutput(folder, item);
    if (!out) {
        if (!FolderCannotTakeFiles(out.Error())) return ItemOutcome::NoName;
        problem_ = "Cannot create " + ToUtf8(item.Key) + ": " + ErrorText(out.Error());
        return ItemOutcome::WriteFailed;
    }

    const auto decoded =
        DecodeMFTRecord(state_.MFT.MFTBuffer, entry->RecordOffset, state_.MFT.MFTRecordSize, state_.CurrentFile);
    DataWritten written = DataWritten::NoData;
    if (decoded != DecodeOutcome::Unusable) written = WriteFileData(state_, host_, out.Get(), buffer_);
    if (written == DataWritten::WriteFailed) {
        problem_ = "Writing " + ToUtf8(item.Key) + " failed: " + ErrorText(errno);
        out.Close();
        return ItemOutcome::WriteFailed;
    }
    if (!out.Close()) {
        problem_ = "Writing " + ToUtf8(item.Key) + " failed: " + ErrorText(out.Error());
        return ItemOutcome::WriteFailed;
    }
    if (decoded == DecodeOutcome::Unusable) return ItemOutcome::Unreadable;
    return written == DataWritten::Written ? ItemOutcome::Restored : ItemOutcome::NoData;
}

} // namespace

RestoreResult RestoreFiles(ScanState& state, RestoreHost& host, const std::string& restoreFolder,
                           const std::vector<RestoreItem>& items)
{
    RestoreResult result;
    result.Outcomes.assign(items.size(), ItemOutcome::NotReached);
    UniqueFd root = OpenOutputFolder(restoreFolder);
    if (!root) {
        result.WriteFailed = true;
        result.Problem = "Cannot open the folder " + restoreFolder + ": " + ErrorText(root.Error());
        return result;
    }

    state.ScanActive = true;
    Restore restore(state, host, root.Get());
    int shown = -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        host.PumpEvents();
        if (!state.ScanActive) {
            result.Stopped = true;
            result.Outcomes[i] = ItemOutcome::Stopped;
            continue;
        }
        const auto percent = static_cast<int>(static_cast<std::uint64_t>(i) * 100 / items.size());
        if (percent != shown) {
            shown = percent;
            host.SetGauge(percent);
        }
        const ItemOutcome outcome = restore.Item(items[i]);
        result.Outcomes[i] = outcome;
        if (outcome == ItemOutcome::Restored) ++result.Restored;
        if (outcome == ItemOutcome::WriteFailed) {
            result.WriteFailed = true;
            result.Problem = restore.Problem();
            break;
        }
    }
    if (!state.ScanActive) result.Stopped = true;
    state.ScanActive = false;
    return result;
}

} // namespace velmora
