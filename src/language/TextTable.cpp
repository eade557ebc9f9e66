/*
 * Gathers pointers to the texts of eight areas, then to those of the hint entries, into one vector
 * that is built on the first call and handed out by reference from then on.
 */
#include "language/TextTable.h"

#include "language/ContainerTexts.h"
#include "language/DeepScanTexts.h"
#include "language/FileListTexts.h"
#include "language/HintRotation.h"
#include "language/MessageTexts.h"
#include "language/RestoreTexts.h"
#include "language/SourceTexts.h"
#include "language/VerdictTexts.h"
#include "language/WindowTexts.h"

#include <span>

namespace velmora {

const std::vector<const LanguageText*>& EveryText()
{
    static const std::vector<const LanguageText*> table = [] {
        std::vector<const LanguageText*> texts;
        using Area = std::span<const LanguageText* const>;
        // The arrays differ in length and so in type; as spans they fit one list.
        for (const Area area : {Area(WindowTexts::All), Area(FileListTexts::All), Area(VerdictTexts::All),
                                Area(Messages::All), Area(RestoreTexts::All), Area(SourceTexts::All),
                                Area(ContainerTexts::All), Area(DeepScanTexts::All)})
            texts.insert(texts.end(), area.begin(), area.end());
        // The pointers lead into the entries themselves, so Entries() must hand out storage that
        // lasts as long as the table.
        for (const HintEntry& entry : HintRotation::Entries()) {
            texts.push_back(&entry.Text);
            texts.push_back(&entry.Link);
        }
        return texts;
    }();
    return table;
}

} // namespace velmora
