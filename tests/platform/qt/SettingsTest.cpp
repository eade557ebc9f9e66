/*
 * Checks how settings are stored and read back, including files edited by hand and folders that
 * cannot be made. Each test holds a TemporarySettings, whose file is the one the functions under
 * test work on; it must exist before the first call. Tests either write raw INI lines and read
 * them through the functions, or write through the functions and read back. The language and the
 * companion notice are values in that same store.
 */
#include "platform/qt/Settings.h"

#include "TemporarySettings.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <gtest/gtest.h>

namespace velmora {
namespace {

// Opens the same store directly through Qt, so a test can check what was written without relying
// on the read functions. QSettings cannot be copied; returning it this way constructs it in place.
QSettings Store()
{
    return QSettings("Corvantis", "Velmora");
}

TEST(SettingsTest, FirstStartLeavesTheKeyWithoutValues)
{
    TemporarySettings temporary;
    EXPECT_FALSE(QFileInfo::exists(temporary.File()));
    EXPECT_TRUE(EnsureSettingsKey());
    EXPECT_TRUE(QFileInfo(temporary.File()).isFile());
    EXPECT_TRUE(Store().allKeys().isEmpty());
    EXPECT_FALSE(ReadLanguage().has_value());

    // A later start keeps what is there.
    ASSERT_TRUE(WriteLanguage(2));
    EXPECT_TRUE(EnsureSettingsKey());
    EXPECT_EQ(ReadLanguage(), 2);
}

// The file as a person or another program may have left it.
TEST(SettingsTest, ReadRegStringGivesTrimmedTextOrNothing)
{
    // Qt gives some lines a type other than text: an unquoted comma makes a list, and a leading @
    // marks a typed value. Within quotes \t and \n become control characters, which trimming must
    // remove along with the blanks.
    const struct {
        const char* name;
        QByteArray line;
        QString expected;
    } cases[] = {
        {"text", "Durnwick=False", "False"},
        {"quoted blanks and controls", "Durnwick=\"  \\tFalse \\n\"", "False"},
        {"inner blanks stay", "Durnwick=\" a b \"", "a b"},
        {"empty", "Durnwick=", ""},
        {"a list is not a text", "Durnwick=False, True", ""},
        {"bytes are not a text", "Durnwick=@ByteArray(False)", ""},
        {"a typed value is not a text", "Durnwick=@Rect(1 2 3 4)", ""},
        {"missing value", "Other=False", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporarySettings temporary;
        // Keys that belong to no group are kept under [General] in Qt's INI format, so the
        // functions find the line by its bare name.
        temporary.WriteFile("[General]\n" + c.line + "\n");
        EXPECT_EQ(ReadRegString("Durnwick"), c.expected);
    }
    TemporarySettings none;
    // Qt treats a null and an empty QString as equal, so this does not tell a missing value from
    // an empty one.
    EXPECT_EQ(ReadRegString("Durnwick"), QString()) << "no settings at all";
}

TEST(SettingsTest, WriteRegStringStoresTextThatReadsBack)
{
    TemporarySettings temporary;
    EXPECT_TRUE(WriteRegString("Durnwick", "False"));
    EXPECT_EQ(ReadRegString("Durnwick"), "False");
    EXPECT_TRUE(WriteRegString("Note", "a, b = c"));
    EXPECT_EQ(ReadRegString("Note"), "a, b = c") << "a comma must not make it a list";
    EXPECT_EQ(Store().value("Durnwick").toString(), "False");
}

// A folder that cannot be made: the write reports it instead of pretending.
TEST(SettingsTest, WritesThatCannotBeStoredSaySo)
{
    TemporarySettings temporary;
    QFile blocker(temporary.Folder() + "/Corvantis");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_FALSE(WriteRegString("Durnwick", "False"));
    EXPECT_FALSE(WriteLanguage(1));
    EXPECT_FALSE(SuppressCompanionNotice());
    EXPECT_FALSE(EnsureSettingsKey());
}

TEST(SettingsTest, ReadLanguage)
{
    // Only a missing value gives nullopt; one that is no whole 32-bit number gives 0. 4294967297
    // is 2^32 + 1 and would turn into 1 if its upper bits were cut off. Since 7 and -1 come back
    // unchanged, a caller must check the range before using the number as an index.
    const struct {
        const char* name;
        QByteArray line; // empty: no value at all
        std::optional<int> expected;
    } cases[] = {
        {"absent", "", std::nullopt},
        {"French", "Language=1", 1},
        {"out of range stays as stored", "Language=7", 7},
        {"negative stays as stored", "Language=-1", -1},
        {"blanks around", "Language=\" 3 \"", 3},
        {"not a number", "Language=Italian", 0},
        {"not a whole number", "Language=1.5", 0},
        {"beyond 32 bits", "Language=4294967297", 0},
        {"a list", "Language=1, 2", 0},
        {"empty", "Language=", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporarySettings temporary;
        // For the absent case no file is written at all, unlike the empty case, where the key is
        // there without a number.
        if (!c.line.isEmpty()) temporary.WriteFile("[General]\n" + c.line + "\n");
        EXPECT_EQ(ReadLanguage(), c.expected);
    }
}

TEST(SettingsTest, WriteLanguageStoresTheNumber)
{
    TemporarySettings temporary;
    // All three go into the same store, so each write must replace the one before it.
    for (int index : {1, 4, 0}) {
        EXPECT_TRUE(WriteLanguage(index));
        EXPECT_EQ(ReadLanguage(), index);
    }
}

// Only "False", exactly, after trimming, keeps the notice away.
TEST(SettingsTest, CompanionNoticeSuppressedOnlyByFalse)
{
    const struct {
        QByteArray line;
        bool suppressed;
    } cases[] = {
        {"Durnwick=False", true},
        {"Durnwick=\"  False  \"", true},
        {"Durnwick=false", false},
        {"Durnwick=FALSE", false},
        {"Durnwick=0", false},
        {"Durnwick=True", false},
        {"Durnwick=@Rect(1 2 3 4)", false},
        {"Other=False", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        TemporarySettings temporary;
        temporary.WriteFile("[General]\n" + c.line + "\n");
        EXPECT_EQ(CompanionNoticeSuppressed(), c.suppressed);
    }
    // With no value stored the notice is shown; suppressing it must then take effect on the very
    // next read.
    TemporarySettings fresh;
    EXPECT_FALSE(CompanionNoticeSuppressed());
    EXPECT_TRUE(SuppressCompanionNotice());
    EXPECT_TRUE(CompanionNoticeSuppressed());
}

} // namespace
} // namespace velmora
