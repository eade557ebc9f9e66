/*
 * Holds the wording of the file list as compile-time constants, each made of a section, a key and
 * the English text. A language file replaces the English by giving the same key in the section
 * "Velmora". The constants are inline, so the addresses gathered in All are the same in every
 * source file that includes them. A new text has to be added to All as well, as nothing ties the
 * array to the constants above it.
 */
#pragma once

#include "language/Texts.h"

// The texts of the file list's column titles and of its search and filters; the verdict
// column's are in VerdictTexts.h.

namespace velmora::FileListTexts {

// The key is "File", not the constant's name. Language files are matched by the key, so the
// constant can be renamed freely, while a changed key loses its existing translations.
inline constexpr LanguageText FileTitle{u"Velmora", u"File", u"File"};
inline constexpr LanguageText FolderTitle{u"Velmora", u"Folder", u"Folder"};
// Keys must stay unique within the section: two texts sharing "Size" would both get the one
// translation found under it.
inline constexpr LanguageText SizeTitle{u"Velmora", u"Size", u"Size"};
inline constexpr LanguageText CreatedTitle{u"Velmora", u"Created", u"Created"};
inline constexpr LanguageText ModifiedTitle{u"Velmora", u"Modified", u"Modified"};
inline constexpr LanguageText VerdictTitle{u"Velmora", u"Verdict", u"Verdict"};
inline constexpr LanguageText Bytes{u"Velmora", u"Bytes", u"bytes"};

// The wildcards are part of the sentence, so a translation has to keep * and ? as they are.
inline constexpr LanguageText SearchHint{u"Velmora", u"SearchHint", u"Search all folders (* and ? match any letters)"};
inline constexpr LanguageText AllTypes{u"Velmora", u"AllTypes", u"All types"};
inline constexpr LanguageText Pictures{u"Velmora", u"Pictures", u"Pictures"};
inline constexpr LanguageText Documents{u"Velmora", u"Documents", u"Documents"};
inline constexpr LanguageText Audio{u"Velmora", u"Audio", u"Audio"};
inline constexpr LanguageText Video{u"Velmora", u"Video", u"Video"};
inline constexpr LanguageText Archives{u"Velmora", u"Archives", u"Archives"};
// %1, %2: sizes such as "100 KB", in the units of the Size column.
inline constexpr LanguageText AnySize{u"Velmora", u"AnySize", u"Any size"};
// The size arrives with its unit, so the text adds none: "100 KB" gives "Under 100 KB".
inline constexpr LanguageText SizeUnder{u"Velmora", u"SizeUnder", u"Under %1"};
// The lower bound is %1 and the upper one %2: "100 KB" and "1 MB" give "100 KB to 1 MB". The
// numbers let a translation put them in another order.
inline constexpr LanguageText SizeBetween{u"Velmora", u"SizeBetween", u"%1 to %2"};
inline constexpr LanguageText SizeOver{u"Velmora", u"SizeOver", u"Over %1"};
inline constexpr LanguageText AnyDate{u"Velmora", u"AnyDate", u"Any date"};
// The wording counts days back, not calendar weeks; the same holds for the 30 days and 12 months
// below.
inline constexpr LanguageText LastWeek{u"Velmora", u"LastWeek", u"Last 7 days"};
inline constexpr LanguageText LastMonth{u"Velmora", u"LastMonth", u"Last 30 days"};
inline constexpr LanguageText LastYear{u"Velmora", u"LastYear", u"Last 12 months"};
inline constexpr LanguageText OlderThanAYear{u"Velmora", u"OlderThanAYear", u"Older than a year"};
inline constexpr LanguageText DateFilterTip{u"Velmora", u"DateFilterTip", u"By the date each file was last modified"};
inline constexpr LanguageText AnyVerdict{u"Velmora", u"AnyVerdict", u"Any verdict"};
// The key carries "Only", but the text shown is the bare verdict.
inline constexpr LanguageText OnlyIntact{u"Velmora", u"OnlyIntact", u"Intact"};
inline constexpr LanguageText OnlyRecoverable{u"Velmora", u"OnlyRecoverable", u"Recoverable"};
// What Find lists, and how an existing file is marked in the verdict column.
inline constexpr LanguageText DeletedFiles{u"Velmora", u"DeletedFiles", u"Deleted files"};
inline constexpr LanguageText ExistingFiles{u"Velmora", u"ExistingFiles", u"Existing files"};
// The third choice beside the two above, covering both kinds of file.
inline constexpr LanguageText DeletedAndExisting{u"Velmora", u"DeletedAndExisting", u"Deleted and existing"};
inline constexpr LanguageText ListedFilterTip{u"Velmora", u"ListedFilterTip",
                                              u"Which files Find lists: existing files are still on the volume"};
// A question, so its wording has to fit a yes or no answer.
inline constexpr LanguageText FindExistingToo{
    u"Velmora", u"FindExistingToo",
    u"The last search listed only the deleted files. Search again and list the existing files too?"};
// The key is "Existing", shorter than the constant's name; "ExistingMark" in a language file would
// have no effect.
inline constexpr LanguageText ExistingMark{u"Velmora", u"Existing", u"existing"};
inline constexpr LanguageText ExistingTip{u"Velmora", u"ExistingTip", u"The file exists: its record is in use"};
// After the status bar's counts of a Find that listed existing files; %1: their number.
inline constexpr LanguageText ExistingFound{u"Velmora", u"ExistingFound", u"Existing files: %1."};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &FileTitle, &FolderTitle, &SizeTitle, &CreatedTitle, &ModifiedTitle, &VerdictTitle, &Bytes, &SearchHint,
    &AllTypes, &Pictures, &Documents, &Audio, &Video, &Archives, &AnySize, &SizeUnder, &SizeBetween, &SizeOver,
    &AnyDate, &LastWeek, &LastMonth, &LastYear, &OlderThanAYear, &DateFilterTip, &AnyVerdict, &OnlyIntact,
    &OnlyRecoverable, &DeletedFiles, &ExistingFiles, &DeletedAndExisting, &ListedFilterTip, &FindExistingToo,
    &ExistingMark, &ExistingTip, &ExistingFound,
};

} // namespace velmora::FileListTexts
