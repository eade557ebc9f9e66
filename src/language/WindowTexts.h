/*
 * Holds the window's wording as compile-time constants, each with the section and key that find
 * its translation and the English used when the language file has none. Code names a constant and
 * passes it to a lookup or to Say; All hands the same constants to EveryText. A new text therefore
 * has to be added to All as well, or the table of all texts lacks it.
 */
#pragma once

#include "language/Texts.h"

// The texts of the main window's buttons, boxes and status line, of the About box and
// of the companion product's notice.
namespace velmora::WindowTexts {

// Being inline, each constant is one object in the whole program, so its address in All is the
// same wherever this header is included.
inline constexpr LanguageText Tagline{u"Velmora", u"Tagline", u"Velmora finds and restores deleted files on NTFS volumes."};
// The & stands before the letter that serves as the label's keyboard shortcut. The labels in this
// header use ten different letters (A, F, P, R, L, C, I, Y, N, S); a new one should not take a
// letter already used beside it.
inline constexpr LanguageText About{u"Velmora", u"About", u"&About"};
inline constexpr LanguageText Find{u"Velmora", u"Find", u"&Find"};
inline constexpr LanguageText Preview{u"Velmora", u"Preview", u"&Preview"};
inline constexpr LanguageText Restore{u"Velmora", u"Restore", u"&Restore"};
inline constexpr LanguageText Language{u"Velmora", u"Language", u"&Language"};
inline constexpr LanguageText Close{u"Velmora", u"Close", u"&Close"};
inline constexpr LanguageText OpenImage{u"Velmora", u"OpenImage", u"Open &image..."};
inline constexpr LanguageText DiskImages{u"Velmora", u"DiskImages", u"Disk images"};
inline constexpr LanguageText AllFiles{u"Velmora", u"AllFiles", u"All files"};
// %1, %2: the sizes shown and of the whole file.
inline constexpr LanguageText PreviewCut{u"Velmora", u"PreviewCut", u"... the first %1 of %2 are shown"};
// %1, %2: the first and last byte, %3: why they could not be read.
inline constexpr LanguageText PreviewNotRead{u"Velmora", u"PreviewNotRead",
                                             u"Bytes %1-%2 could not be read and are shown as zeros: %3"};
inline constexpr LanguageText CheckOn{u"Velmora", u"CheckOn", u"Check on"};
inline constexpr LanguageText CheckOff{u"Velmora", u"CheckOff", u"Check off"};
// The button's label is written out inside this text, without its &, so a change to the wording of
// Find has to be made here too, in each language.
inline constexpr LanguageText Note{u"Velmora", u"Note",
                                   u"You may easily unerase deleted files. Please choose drive letter and press \"Find\" "
                                   u"button. Note: some deleted files may be damaged. Their undeleting is impossible."};
inline constexpr LanguageText Confirmation{u"Velmora", u"Confirmation", u"Confirmation"};
inline constexpr LanguageText Yes{u"Velmora", u"Yes", u"&Yes"};
inline constexpr LanguageText No{u"Velmora", u"No", u"&No"};
inline constexpr LanguageText Warning{u"Velmora", u"Warning", u"Warning"};
inline constexpr LanguageText Stop{u"Velmora", u"Stop", u"&Stop"};
// The status line after a scan: Found 12 deleted files and 3 folders.
inline constexpr LanguageText Found{u"Velmora", u"Result1", u"Found"};
// The three pieces have no placeholders: the numbers go between them, after Found and after this
// one. A translation can reword each piece but cannot move a number.
inline constexpr LanguageText DeletedFilesAnd{u"Velmora", u"Result2", u"deleted files and"};
inline constexpr LanguageText Folders{u"Velmora", u"Result3", u"folders."};
inline constexpr LanguageText SelectFolder{u"Velmora", u"SelectFolder", u"Please select the folder to save restored files"};

// These four stand in the section About, apart from the button's key of that name in the section
// Velmora. The colon belongs to the text, so whoever shows it adds none.
inline constexpr LanguageText HomePage{u"About", u"Homepage", u"Homepage:"};
inline constexpr LanguageText Support{u"About", u"Support", u"Support:"};
// The key differs from the constant's name here and in several other texts. The constant can be
// renamed freely; a changed key no longer matches the translations in the language files, and the
// English would appear instead.
inline constexpr LanguageText VisitHomePage{u"About", u"VisitToHomepage", u"Visit to homepage"};
inline constexpr LanguageText WriteToSupport{u"About", u"SendLetter", u"Send letter to support"};

// The note and its link are separate texts, so that each can be translated and shown on its own.
inline constexpr LanguageText CompanionNote{
    u"Products", u"Durnwick1",
    u"Found little or nothing? Durnwick recovers whole drives that were deleted, formatted or damaged."};
inline constexpr LanguageText CompanionLink{u"Products", u"Durnwick2", u"Download Durnwick now!"};
inline constexpr LanguageText DontShowAgain{u"Products", u"NotShowAds", u"Don't show this window again"};

// Every text above, for the table of all texts (TextTable.h).
inline constexpr const LanguageText* All[] = {
    &Tagline, &About, &Find, &Preview, &Restore, &Language, &Close, &OpenImage, &DiskImages, &AllFiles, &PreviewCut,
    &PreviewNotRead, &CheckOn, &CheckOff, &Note, &Confirmation, &Yes, &No, &Warning, &Stop, &Found, &DeletedFilesAnd,
    &Folders, &SelectFolder, &HomePage, &Support, &VisitHomePage, &WriteToSupport, &CompanionNote, &CompanionLink,
    &DontShowAgain,
};

} // namespace velmora::WindowTexts
