/*
 * Maps a language index to its menu entry and file, and loads that file. Both loaders build the
 * path through LanguageFor, so an index outside the table loads the English file. They differ on a
 * file that cannot be used: LoadStartupLanguage falls back to an empty one, LoadChosenLanguage
 * hands back the error.
 */
#include "language/Language.h"

namespace velmora {

namespace {

// Preview runs long in French and Spanish, Restore in German, About in Italian.
constexpr LanguageEntry Languages[LanguageCount] = {
    {"English", "English.lng", 10, 10, 10, u"", "en"},
    {"French", "French.lng", 8, 10, 10, u"French translation by Camille Marchetti", "fr"},
    {"German", "German.lng", 10, 7, 10, u"", "de"},
    {"Italian", "Italiano.lng", 10, 10, 8, u"Italian translation by Giulia Ferraro", "it"},
    {"Spanish", "Spanish.lng", 8, 10, 10, u"", "es"},
};

} // namespace

const LanguageEntry& LanguageFor(int languageIndex)
{
    if (languageIndex < 0 || languageIndex >= LanguageCount) return Languages[0];
    return Languages[languageIndex];
}

int PointsToPixels(int points)
{
    // Adding 36, half of 72, rounds to the nearest pixel before the division cuts off: 8 pt gives
    // 804 / 72 = 11, 7 pt gives 708 / 72 = 9.
    return (points * 96 + 36) / 72;
}

std::string LanguageFilePath(const std::string& workFolder, int languageIndex)
{
    return workFolder + "/Languages/" + std::string(LanguageFor(languageIndex).FileName);
}

LanguageFile LoadStartupLanguage(const std::string& workFolder, int languageIndex)
{
    LanguageFileLoad load = LanguageFile::Load(LanguageFilePath(workFolder, languageIndex));
    return load.Usable() ? std::move(load.File) : LanguageFile();
}

LanguageChange LoadChosenLanguage(const std::string& workFolder, int languageIndex)
{
    LanguageFileLoad load = LanguageFile::Load(LanguageFilePath(workFolder, languageIndex));
    if (!load.Usable()) return {std::nullopt, std::move(load.Error)};
    return {std::move(load.File), {}};
}

} // namespace velmora
