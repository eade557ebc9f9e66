#pragma once

#include <QFont>

namespace velmora {

// The fonts of the three buttons whose captions run long in some languages: Preview,
// Restore and About, at the point sizes of the language.
struct LanguageButtonFonts {
    QFont Preview;
    QFont Restore;
    QFont About;
};

// Any LanguageIndex outside 0..4 gets English's.
LanguageButtonFonts ButtonFonts(int languageIndex);

} // namespace velmora
