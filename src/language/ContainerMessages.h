#pragma once

#include "language/Texts.h"
#include "source/ContainerProblem.h"

#include <string>

namespace velmora {

// Why a container image could not be opened, in the lookup's language: the library's own
// message as it gave it, or what the checks before it found.
std::string ContainerProblemText(const ContainerProblem& problem, const TextLookup& lookup = EnglishText);

} // namespace velmora
