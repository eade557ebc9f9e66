/*
 * Puts a judged file into words, once for a plain text column and once as a JSON object. The plain
 * form takes the verdict's wording from VerdictText, the JSON form a fixed word from
 * VerdictJsonWord; both take the reason from VerdictReasonText.
 */
#include "cli/VerdictText.h"

#include "cli/Json.h"
#include "language/VerdictMessages.h"

namespace velmora::cli {

const char* VerdictJsonWord(Verdict verdict)
{
    // With no default label, a compiler that warns about unhandled enumerators can point here when
    // a verdict is added; until then it reads "unknown".
    switch (verdict) {
    case Verdict::Intact: return "intact";
    case Verdict::PartlyOverwritten: return "partlyOverwritten";
    case Verdict::Overwritten: return "overwritten";
    case Verdict::ContentMismatch: return "contentMismatch";
    case Verdict::Damaged: return "damaged";
    case Verdict::Unreadable: return "unreadable";
    case Verdict::Unknown: return "unknown";
    }
    return "unknown";
}

std::optional<VerdictFilter> ParseVerdictFilter(std::string_view word)
{
    if (word == "intact") return VerdictFilter::Intact;
    if (word == "recoverable") return VerdictFilter::Recoverable;
    return std::nullopt;
}

std::string VerdictColumn(const Recoverability& judged)
{
    // The parts keep this order: verdict, share, reason, encryption. A partly overwritten file
    // with 38% gone and no reason, but encrypted, gives "partly overwritten (38%), encrypted
    // (EFS)".
    std::string text = VerdictText(judged.Verdict);
    if (judged.Verdict == Verdict::PartlyOverwritten)
        text += " (" + std::to_string(judged.OverwrittenPercent()) + "%)";
    if (judged.Reason) text += ": " + VerdictReasonText(judged.Reason);
    if (judged.Encrypted) text += ", encrypted (EFS)";
    return text;
}

void AppendRecoverabilityJson(std::string& out, const Recoverability& judged, const OwnerName& ownerName)
{
    out += "{\"verdict\":\"";
    out += VerdictJsonWord(judged.Verdict);
    out += "\",\"storedBytes\":";
    AppendJsonNumber(out, judged.StoredBytes);
    out += ",\"overwrittenBytes\":";
    AppendJsonNumber(out, judged.OverwrittenBytes);
    out += ",\"overwrittenPercent\":";
    AppendJsonNumber(out, judged.OverwrittenPercent());
    out += ",\"reason\":";
    if (!judged.Reason) out += "null";
    else AppendJsonString(out, VerdictReasonText(judged.Reason));
    out += ",\"owners\":[";
    bool first = true;
    for (const OwnedOverlap& owner : judged.Owners) {
        if (!first) out += ',';
        first = false;
        out += "{\"record\":";
        AppendJsonNumber(out, owner.OwnerRecord);
        out += ",\"name\":";
        // Calling an empty std::function throws, so a caller that passes no lookup gets null for
        // each name, the same as for a record whose name is unknown.
        const std::string name = ownerName ? ownerName(owner.OwnerRecord) : std::string();
        if (name.empty()) out += "null";
        else AppendJsonString(out, name);
        out += ",\"firstCluster\":";
        AppendJsonNumber(out, owner.Clusters.First);
        out += ",\"clusters\":";
        AppendJsonNumber(out, owner.Clusters.Count);
        out += ",\"deleted\":";
        out += owner.Deleted ? "true" : "false";
        out += '}';
    }
    out += "]}";
}

} // namespace velmora::cli
