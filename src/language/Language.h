#pragma once

#include "language/LanguageFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

// The languages of the Language menu, by LanguageIndex: 0 English, 1 French, 2 German,
// 3 Italian, 4 Spanish.
inline constexpr int LanguageCount = 5;

struct LanguageEntry {
    std::string_view MenuCaption; // fixed English name of the menu item, never localized
    std::string_view FileName;    // in WorkFolder + "/Languages"
    // Point sizes of the buttons whose captions run long in some languages.
    int PreviewPoints;
    int RestorePoints;
    int AboutPoints;
    std::u16string_view Credit; // the About box's translator credit; fixed English, often empty
    std::string_view LocaleName; // ISO 639 code, for the toolkit's own texts
};

// The entry of a LanguageIndex. A number outside 0..4 can only come from the settings;
// it behaves as English everywhere while the caller keeps the number as it is.
const LanguageEntry& LanguageFor(int languageIndex);

// A point size in pixels at the 96 dots per inch the windows are laid out for, rounded to
// the nearest pixel: 10 pt is 13 pixels, the size of the windows' own font.
int PointsToPixels(int points);

// WorkFolder + "/Languages/" + the file the index selects.
std::string LanguageFilePath(const std::string& workFolder, int languageIndex);

// At start-up there is no previous language to keep: a file that cannot be used gives an
// empty LanguageFile, so every text is English and the program starts.
LanguageFile LoadStartupLanguage(const std::string& workFolder, int languageIndex);

// A change of language from the menu. On success File holds the new language (a missing
// file gives an empty one: English). A file that cannot be read or is not UTF-8 gives no
// File and the Error to show; the caller keeps its current LanguageFile.
struct LanguageChange {
    std::optional<LanguageFile> File;
    std::string Error;
};
LanguageChange LoadChosenLanguage(const std::string& workFolder, int languageIndex);

} // namespace velmora
