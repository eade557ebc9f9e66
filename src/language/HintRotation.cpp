/*
 * Steps through a fixed table of product hints and gives the texts for the one on screen. The only
 * state is hintIndex_, a one-based position in which 0 stands for no entry; Reset and ShowNewHint
 * set it, and LinkAddress reads it so that the link matches the hint shown last. Texts are looked
 * up on each call, so a change of language shows from the next call on.
 */
#include "language/HintRotation.h"

#include "language/ProductLinks.h"
#include "language/WindowTexts.h"

namespace velmora {

namespace {

constexpr HintEntry Hints[] = {
    {{u"Products", u"Tessaline1",
      u"Tessaline brings back photos and videos deleted from cameras, memory cards and USB sticks, "
      u"even after the card was formatted."},
     {u"Products", u"Tessaline2", u"Download Tessaline now!"},
     TessalineDownload},
    {{u"Products", u"Pellucid1",
      u"Pellucid erases confidential files and the free space of a drive so thoroughly that no "
      u"undelete tool can bring them back."},
     {u"Products", u"Pellucid2", u"Download Pellucid now!"},
     PellucidDownload},
    {{u"Products", u"Scourby1",
      u"Scourby clears out temporary files, old logs and browser caches and frees gigabytes of disk "
      u"space in a single click."},
     {u"Products", u"Scourby2", u"Download Scourby now!"},
     ScourbyDownload},
    {{u"Products", u"Inkmarrow1",
      u"Inkmarrow repairs damaged documents, spreadsheets and PDF files that no longer open, and "
      u"saves their text and tables."},
     {u"Products", u"Inkmarrow2", u"Download Inkmarrow now!"},
     InkmarrowDownload},
    {{u"Products", u"Wardelle1",
      u"Wardelle backs up your documents and photos automatically, so that a deleted file can always "
      u"be brought back."},
     {u"Products", u"Wardelle2", u"Download Wardelle now!"},
     WardelleDownload},
};

// Taken from the table, so an added entry joins the rotation without a change to the arithmetic
// below.
constexpr int HintCount = static_cast<int>(std::size(Hints));

} // namespace

std::span<const HintEntry> HintRotation::Entries()
{
    // The table has static storage, so the span stays valid for the whole run.
    return Hints;
}

HintTexts HintRotation::Reset(const LanguageFile& language)
{
    hintIndex_ = 0;
    return {language.ReadText(WindowTexts::Note), {}};
}

HintTexts HintRotation::ShowNewHint(const LanguageFile& language)
{
    // With five entries 0 becomes 1, 4 becomes 5, and 5 wraps to 1; the result is never 0, so the
    // subtraction below stays inside the table.
    hintIndex_ = hintIndex_ % HintCount + 1;
    const HintEntry& entry = Hints[hintIndex_ - 1];
    return {language.ReadText(entry.Text), language.ReadText(entry.Link)};
}

std::optional<std::string_view> HintRotation::LinkAddress() const
{
    if (hintIndex_ < 1 || hintIndex_ > HintCount) return std::nullopt;
    return Hints[hintIndex_ - 1].Address;
}

} // namespace velmora
