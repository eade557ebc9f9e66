/*
 * Turns the point sizes in a language's entry into pixel sizes and builds one font per button from
 * them.
 */
#include "ui/LanguageFonts.h"

#include "language/Language.h"
#include "ui/UiFont.h"

namespace velmora {

LanguageButtonFonts ButtonFonts(int languageIndex)
{
    const LanguageEntry& language = LanguageFor(languageIndex);
    return {UiFont(PointsToPixels(language.PreviewPoints)), UiFont(PointsToPixels(language.RestorePoints)),
            UiFont(PointsToPixels(language.AboutPoints))};
}

} // namespace velmora
