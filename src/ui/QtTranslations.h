#pragma once

namespace velmora {

// Qt's own texts (the folder dialog, its buttons and menus) in the language of
// `languageIndex`, from the translations Qt installs (Debian's qt6-translations-l10n);
// English needs none. False when the language has a file Qt could not load: Qt's texts
// then stay English.
bool UseQtTranslations(int languageIndex);

} // namespace velmora
