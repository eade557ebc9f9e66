#pragma once

#include "language/LanguageFile.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// One product of the hint line: the hint shows its description, the link beside it the
// link caption, and a click on the link opens its download address.
struct HintEntry {
    LanguageText Text;
    LanguageText Link;
    std::string_view Address;
};

struct HintTexts {
    std::u16string Hint;
    std::u16string LinkCaption;
};

// The promotional hint at the bottom of the main window. HintIndex 0 means no entry has
// been shown yet; 1 to 5 name the entry on screen. Each ShowNewHint moves on by one,
// 1, 2, 3, 4, 5, 1, ..., so the first one after Reset shows entry 1.
class HintRotation {
public:
    // The main window's first activation: no entry yet. The hint shows the note of
    // section "Velmora", the link caption is empty.
    HintTexts Reset(const LanguageFile& language);
    // The next entry's texts, looked up in the current language.
    HintTexts ShowNewHint(const LanguageFile& language);
    // The address a click on the link opens: the entry on screen's; nothing while HintIndex is 0.
    std::optional<std::string_view> LinkAddress() const;

    int HintIndex() const { return hintIndex_; }

    // Entries 1 to 5, in order.
    static std::span<const HintEntry> Entries();

private:
    int hintIndex_ = 0;
};

} // namespace velmora
