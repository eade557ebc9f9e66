#pragma once

#include "language/VerdictMessages.h"

#include <ostream>

namespace velmora {

// A verdict's reason in a failed check, in the words the command-line tool prints.
inline std::ostream& operator<<(std::ostream& out, const VerdictReason& reason)
{
    return out << (reason ? VerdictReasonText(reason) : std::string("(no reason)"));
}

} // namespace velmora
