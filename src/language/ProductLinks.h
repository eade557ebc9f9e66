#pragma once

#include <string_view>

namespace velmora {

// Every address the program opens, in one place. They are fixed texts of the program,
// never taken from a language file.

inline constexpr std::string_view HomePageAddress = "https://www.corvantis.example/velmora/";
// What the About box shows for the home page.
inline constexpr std::u16string_view HomePageText = u"www.corvantis.example";

inline constexpr std::u16string_view SupportMailbox = u"support@corvantis.example";
// The mail program opens a new message to support with this subject.
inline constexpr std::string_view SupportMailAddress = "mailto:support@corvantis.example?subject=Velmora%20support";

// The download addresses of the products the hint line and the notice advertise.
inline constexpr std::string_view TessalineDownload = "https://www.corvantis.example/download/tessaline/";
inline constexpr std::string_view PellucidDownload = "https://www.corvantis.example/download/pellucid/";
inline constexpr std::string_view ScourbyDownload = "https://www.corvantis.example/download/scourby/";
inline constexpr std::string_view InkmarrowDownload = "https://www.corvantis.example/download/inkmarrow/";
inline constexpr std::string_view WardelleDownload = "https://www.corvantis.example/download/wardelle/";
inline constexpr std::string_view DurnwickDownload = "https://www.corvantis.example/download/durnwick/";

} // namespace velmora
