#include "cli/VerdictText.h"

#include "cli/Json.h"
#include "language/VerdictMessages.h"

namespace velmora::cli {

const char* VerdictJsonWord(Verdict verdict)
{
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
    std::string text = VerdictText(judged.verdict);
    if (judged.verdict == Verdict::PartlyOverwritten)
        text += " (" + std::to_string(judged.OverwrittenPercent()) + "%)";
    if (judged.reason) text += ": " + VerdictReasonText(judged.reason);
    if (judged.encrypted) text += ", encrypted (EFS)";
    return text;
}

void AppendRecoverabilityJson(std::string& out, const Recoverability& judged, const OwnerName& ownerName)
{
    out += "{\"verdict\":\"";
    out += VerdictJsonWord(judged.verdict);
    out += "\",\"storedBytes\":";
    AppendJsonNumber(out, judged.storedBytes);
    out += ",\"overwrittenBytes\":";
    AppendJsonNumber(out, judged.overwrittenBytes);
    out += ",\"overwrittenPercent\":";
    AppendJsonNumber(out, judged.OverwrittenPercent());
    out += ",\"reason\":";
    if (!judged.reason) out += "null";
    else AppendJsonString(out, VerdictReasonText(judged.reason));
    out += ",\"owners\":[";
    bool first = true;
    for (const OwnedOverlap& owner : judged.owners) {
        if (!first) out += ',';
        first = false;
        out += "{\"record\":";
        AppendJsonNumber(out, owner.ownerRecord);
        out += ",\"name\":";
        const std::string name = ownerName ? ownerName(owner.ownerRecord) : std::string();
        if (name.empty()) out += "null";
        else AppendJsonString(out, name);
        out += ",\"firstCluster\":";
        AppendJsonNumber(out, owner.clusters.first);
        out += ",\"clusters\":";
        AppendJsonNumber(out, owner.clusters.count);
        out += ",\"deleted\":";
        out += owner.deleted ? "true" : "false";
        out += '}';
    }
    out += "]}";
}

} // namespace velmora::cli
