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

} // namespace velmora
