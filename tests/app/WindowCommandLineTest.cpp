/*
 * Runs a table of argument lists through ParseWindowCommandLine and compares four fields of each
 * result with the row's expected values.
 */
#include "app/WindowCommandLine.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Action = WindowCommandLine::Action;

TEST(WindowCommandLine, SortsOptionsFromVolumes)
{
    struct Case {
        const char* name;
        std::vector<std::string> args;
        Action what;
        std::vector<std::string> volumes;
        bool quitWhenShown;
        // Empty when no option is unknown; with several, the first one stays, so "--frobnicate
        // --other" expects "--frobnicate".
        std::string unknownOption;
    };
    // An unknown option takes no value with it: after "-platform", the word "offscreen" counts as
    // a volume, and both are still reported although help decides the action.
    const Case cases[] = {
        {"no arguments", {}, Action::OpenWindow, {}, false, ""},
        {"images in order", {"/a.img", "b.E01"}, Action::OpenWindow, {"/a.img", "b.E01"}, false, ""},
        {"help", {"--help"}, Action::ShowHelp, {}, false, ""},
        {"short help", {"-h"}, Action::ShowHelp, {}, false, ""},
        {"version", {"--version"}, Action::ShowVersion, {}, false, ""},
        {"help wins over an unknown option", {"-platform", "offscreen", "--help"}, Action::ShowHelp, {"offscreen"}, false, "-platform"},
        {"unknown option", {"a.img", "--frobnicate", "--other"}, Action::Refuse, {"a.img"}, false, "--frobnicate"},
        {"quit when shown", {"--quit-when-shown", "a.img"}, Action::OpenWindow, {"a.img"}, true, ""},
        {"volumes after --", {"--", "--help", "-x.img"}, Action::OpenWindow, {"--help", "-x.img"}, false, ""},
        {"a lone dash is a name", {"-"}, Action::OpenWindow, {"-"}, false, ""},
    };
    for (const Case& c : cases) {
        const WindowCommandLine parsed = ParseWindowCommandLine(c.args);
        // EXPECT rather than ASSERT lets the remaining fields and rows run after a mismatch, and
        // the row's name tells which one failed.
        EXPECT_EQ(parsed.What, c.what) << c.name;
        EXPECT_EQ(parsed.Volumes, c.volumes) << c.name;
        EXPECT_EQ(parsed.QuitWhenShown, c.quitWhenShown) << c.name;
        EXPECT_EQ(parsed.UnknownOption, c.unknownOption) << c.name;
    }
}

} // namespace
} // namespace velmora
