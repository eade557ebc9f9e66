#pragma once

#include "language/Texts.h"

#include <vector>

namespace velmora {

// Every text of the program, once each, by area: the window, the file list, verdicts,
// messages, the restore, sources, container images and the hint line's products. The
// shipped language files hold exactly these keys; a key two texts share (Message5) is
// listed for each.
const std::vector<const LanguageText*>& EveryText();

} // namespace velmora
