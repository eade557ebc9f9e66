#pragma once

#include "language/Messages.h"

#include <QString>

#include <string_view>

namespace velmora {

class LanguageFile;

// A text of the current language, with its English default, as every window shows it.
QString Text(const LanguageFile& language, std::u16string_view section, std::u16string_view key,
             std::u16string_view english);
QString Text(const LanguageFile& language, const LanguageText& text);

// A button's caption where it is no button (a window title, a report): "&Find" as "Find",
// "&&" as "&".
QString WithoutMnemonic(const QString& caption);

} // namespace velmora
