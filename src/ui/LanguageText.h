#pragma once

#include "language/Texts.h"

#include <QString>

#include <initializer_list>

namespace velmora {

class LanguageFile;

// A text of the current language, with its English default, as every window shows it;
// with arguments, its %1, %2, ... filled in by FillIn, as the command-line tool fills them.
QString Text(const LanguageFile& language, const LanguageText& text);
QString Text(const LanguageFile& language, const LanguageText& text, std::initializer_list<QString> arguments);

// The texts of `language` for the core's word functions (VerdictReasonText, ...). The
// lookup refers to `language`, which must outlive it.
TextLookup LookupIn(const LanguageFile& language);

// A button's caption where it is no button (a window title, a report): "&Find" as "Find",
// "&&" as "&".
QString WithoutMnemonic(const QString& caption);

} // namespace velmora
