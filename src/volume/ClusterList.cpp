/*
 * Turns cluster runs into "LCN=count" text and parses single entries back.
 */
#include "volume/ClusterList.h"

#include "text/Decimal.h"

namespace velmora {

std::string ClusterList::Entry(std::size_t index) const
{
    // An index past the end throws std::out_of_range here, unlike operator[], which does not
    // check.
    const ClusterRun& run = runs_.at(index);
    return std::to_string(run.LCN) + "=" + std::to_string(run.Count);
}

std::string ClusterList::Text() const
{
    std::string text;
    for (std::size_t i = 0; i < runs_.size(); ++i) text += Entry(i) + "\n";
    return text;
}

std::optional<ClusterRun> ClusterList::ParseEntry(std::string_view entry)
{
    const auto equals = entry.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    // Splitting at the first "=" leaves any second one in the count's text.
    auto lcn = ParseDecimal<std::int32_t>(entry.substr(0, equals));
    auto count = ParseDecimal<std::int32_t>(entry.substr(equals + 1));
    if (!lcn || !count) return std::nullopt;
    return ClusterRun{*lcn, *count};
}

} // namespace velmora
