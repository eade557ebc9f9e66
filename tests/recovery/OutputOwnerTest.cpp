/*
 * Checks who owns what a restore writes when the program was started through sudo or pkexec.
 * InvokedAs fakes such a start through environment variables, InvokingUser turns them into a
 * FileOwner, and the second test makes real folders and a file and reads their owners back with
 * stat. The environment belongs to the whole process, so an InvokedAs has to live as long as the
 * calls it should affect.
 */
#include "RestoreFixture.h"
#include "recovery/OutputFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace velmora {
namespace {

// Sets the sudo and pkexec variables for one test and puts the old ones back.
class InvokedAs {
public:
    InvokedAs(const char* sudoUid, const char* sudoGid, const char* pkexecUid)
    {
        const std::pair<const char*, const char*> values[] = {
            {"SUDO_UID", sudoUid}, {"SUDO_GID", sudoGid}, {"PKEXEC_UID", pkexecUid}};
        for (const auto& [name, value] : values) {
            const char* old = std::getenv(name);
            // The old value is copied before setenv, which may invalidate the pointer from getenv;
            // nullopt marks a variable that was unset, so the destructor can tell it from an empty
            // one.
            saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            if (value) ::setenv(name, value, 1);
            else ::unsetenv(name);
        }
    }
    ~InvokedAs()
    {
        for (const auto& [name, value] : saved_) {
            if (value) ::setenv(name, value->c_str(), 1);
            else ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(OutputOwner, TheInvokingUserComesFromSudoOrPkexec)
{
    const std::string uid = std::to_string(::getuid()), gid = std::to_string(::getgid());
    // As a group id, -1 tells chown to leave the group alone; here it stands for a group that is
    // not known.
    const unsigned none = static_cast<unsigned>(-1);
    struct Case {
        const char* what;
        const char* sudoUid;
        const char* sudoGid;
        const char* pkexecUid;
        std::optional<FileOwner> owner;
    };
    // 4000000000 fits an unsigned 32-bit id but not an int. The case with the current uid expects
    // getgid(), so it needs the process to run under its account's own group.
    const Case cases[] = {
        {"neither", nullptr, nullptr, nullptr, std::nullopt},
        {"sudo", "1000", "1001", nullptr, FileOwner{1000, 1001}},
        {"sudo without a group", "1000", nullptr, nullptr, FileOwner{1000, none}},
        {"sudo before pkexec", "1000", "1001", "2000", FileOwner{1000, 1001}},
        {"pkexec: the account's group", nullptr, nullptr, uid.c_str(), FileOwner{::getuid(), ::getgid()}},
        {"pkexec of no account", nullptr, nullptr, "4000000000", FileOwner{4000000000u, none}},
        {"not a number", "root", nullptr, nullptr, std::nullopt},
        {"a negative number", "-1", "0", nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        const InvokedAs invoked(c.sudoUid, c.sudoGid, c.pkexecUid);
        EXPECT_EQ(InvokingUser(), c.owner) << c.what;
    }
}

// Files and folders a restore makes go to the invoking user; a folder that was there
// keeps its owner. As root the test gives them to another user; otherwise to the
// current one, which any user may do.
TEST(OutputOwner, MadeFilesAndFoldersGoToTheInvokingUser)
{
    const bool root = ::geteuid() == 0;
    // The two numbers need no account, as chown takes bare ids; giving files to another user takes
    // root.
    const unsigned user = root ? 4242 : ::getuid(), group = root ? 4343 : ::getgid();
    test::TempFolder out;
    // Made before the restore's calls, so it belongs to the test process and OpenSubFolder only
    // has to find it.
    ASSERT_EQ(::mkdir((out / "there").c_str(), 0755), 0);
    const InvokedAs invoked(std::to_string(user).c_str(), std::to_string(group).c_str(), nullptr);

    const UniqueFd folder = OpenOutputFolder(out.Path().string());
    ASSERT_TRUE(folder);
    UniqueFd made = OpenSubFolder(folder.Get(), "made");
    UniqueFd there = OpenSubFolder(folder.Get(), "there");
    ASSERT_TRUE(made && there);
    UniqueFd file = CreateOutputFile(made.Get(), "file.txt");
    ASSERT_TRUE(file);

    struct stat info {};
    for (const std::string& path : {out / "made", out / "made/file.txt"}) {
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, user) << path;
        EXPECT_EQ(info.st_gid, group) << path;
    }
    ASSERT_EQ(::stat((out / "there").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, ::geteuid()) << "not made by the restore";
}

} // namespace
} // namespace velmora
