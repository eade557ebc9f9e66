#pragma once

#include "scan/MFTLocator.h"

#include <string_view>

namespace velmora {

// A text of the language file: where it stands and what it says in English, the default
// when the file lacks it.
struct LanguageText {
    std::u16string_view Section;
    std::u16string_view Key;
    std::u16string_view English;
};

// The messages the window shows in its information and confirmation boxes; the
// command-line tool prints the same English texts.
namespace Messages {
inline constexpr LanguageText DriveNotFound{u"Messages", u"Message1", u"Drive not found!"};
inline constexpr LanguageText BootSectorUnreadable{u"Messages", u"Message2", u"Access to boot sector denied!"};
inline constexpr LanguageText MFTUnreadable{u"Messages", u"Message3", u"Access to MFT denied!"};
inline constexpr LanguageText ViewingImpossible{u"Messages", u"Message4", u"Viewing impossible!"};
// One key, two English wordings: the Stop question of a scan and that of a restore.
inline constexpr LanguageText CancelScan{u"Messages", u"Message5", u"Cancel operation?"};
inline constexpr LanguageText CancelRestore{u"Messages", u"Message5", u"Are you sure you wish to cancel the operation?"};
inline constexpr LanguageText WriteFailed{u"Messages", u"WriteFailed", u"The other files could not be written:"};
} // namespace Messages

// The warning of a failed check before a scan; nullptr for Passed.
const LanguageText* VolumeCheckWarning(VolumeCheck check);

} // namespace velmora
