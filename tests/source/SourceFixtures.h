#pragma once

#include "FixtureManifest.h"

#include <filesystem>
#include <string>

namespace velmora::test {

// The disk and container fixtures made at configure time by
// tools/make-source-fixtures.sh; a kind whose tool was missing is absent.
inline std::string SourceFixture(const std::string& name)
{
    return FixtureDir() + "/sources/" + name;
}

inline bool HaveSourceFixture(const std::string& name)
{
    return std::filesystem::exists(SourceFixture(name));
}

} // namespace velmora::test
