#include "language/Messages.h"

namespace velmora {

const LanguageText* VolumeCheckWarning(VolumeCheck check)
{
    switch (check) {
    case VolumeCheck::DriveNotFound: return &Messages::DriveNotFound;
    case VolumeCheck::BootSectorUnreadable: return &Messages::BootSectorUnreadable;
    case VolumeCheck::MFTUnreadable: return &Messages::MFTUnreadable;
    case VolumeCheck::Passed: break;
    }
    return nullptr;
}

const LanguageText* VolumeCheckWarning(VolumeCheck check, VolumeProblem problem)
{
    if (check == VolumeCheck::BootSectorUnreadable && problem == VolumeProblem::NotNTFS) return &Messages::NotNTFS;
    return VolumeCheckWarning(check);
}

std::u16string EnglishText(const LanguageText& text)
{
    return std::u16string(text.English);
}

std::u16string FillIn(std::u16string_view text, std::initializer_list<std::u16string_view> arguments)
{
    std::u16string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
            const auto index = static_cast<std::size_t>(text[i + 1] - u'1');
            if (index < arguments.size()) {
                filled += *(arguments.begin() + index);
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

} // namespace velmora
