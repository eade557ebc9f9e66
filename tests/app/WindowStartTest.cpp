/*
 * Starts the built program as a child process and checks its exit code and what it prints. The
 * fixture prepares two environments, one without a display and one with Qt's offscreen platform,
 * and StartVelmora runs the program in the one it is given. Both point the settings folder at the
 * same temporary directory, so a test must write its settings there before the start.
 */
#include "FixtureManifest.h"
#include "Version.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora {
namespace {

struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Starts the real program with a private runtime folder (no hand-over to a running
// Velmora) and private settings.
ProgramRun StartVelmora(const QStringList& args, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QString(VELMORA_BUILD_DIR) + "/bin/velmora", args);
    // A run that exceeds 60 seconds is killed; the second wait lets QProcess register the end, so
    // the exit status is no longer normal and the code becomes -1, which no test expects.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

class WindowStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // These come in from the system environment; left in place, a developer's own display
        // would let the "no desktop" case open a window.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) withoutDesktop.remove(name);
        withoutDesktop.insert("XDG_RUNTIME_DIR", home.path());
        withoutDesktop.insert("XDG_CONFIG_HOME", home.path());
        // Copied after the inserts above, so that this environment gets the private folders too.
        offscreen = withoutDesktop;
        offscreen.insert("QT_QPA_PLATFORM", "offscreen");
    }

    QTemporaryDir home;
    QProcessEnvironment withoutDesktop = QProcessEnvironment::systemEnvironment();
    QProcessEnvironment offscreen;
};

TEST_F(WindowStart, AnswersHelpAndVersionEvenWithoutADesktop)
{
    const QString version = "velmora " + QString::fromUtf8(Version.data(), Version.size()) + "\n";
    struct Case {
        const char* name;
        QStringList args;
        // Picks the environment: true runs offscreen, false without a display, which shows that
        // help and version need none.
        bool desktop;
        int exitCode;
        QString out;
        QString errPart;
    };
    const Case cases[] = {
        {"help", {"--help"}, false, 0, "Usage: velmora [VOLUME...]\n", ""},
        {"version", {"--version"}, false, 0, version, ""},
        {"version after an image", {"a.img", "--version"}, false, 0, version, ""},
        {"no desktop", {}, false, 1, "", "needs a desktop session"},
        {"unknown option", {"--frobnicate"}, true, 64, "", "unknown option --frobnicate"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = StartVelmora(c.args, c.desktop ? offscreen : withoutDesktop);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
        // An empty expectation needs its own check, since startsWith("") holds for whatever was
        // printed. An empty errPart likewise matches any error output.
        if (c.out.isEmpty()) EXPECT_EQ(run.out, "") << c.name;
        else EXPECT_TRUE(run.out.startsWith(c.out)) << c.name << ": " << run.out.toStdString();
        EXPECT_TRUE(run.err.contains(c.errPart)) << c.name << ": " << run.err.toStdString();
    }
}

// The hidden option the package check uses: the first screen, in the chosen language, with
// the image given on the command line in the drive list.
TEST_F(WindowStart, QuitWhenShownReportsTheFirstScreen)
{
    QDir().mkpath(home.path() + "/Corvantis");
    QFile settings(home.path() + "/Corvantis/Velmora.conf");
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[General]\nLanguage=1\n"); // French
    // Closing flushes the buffered text to disk before the program starts and reads it.
    settings.close();
    const QString demo = QString::fromStdString(test::FixtureDir() + "/demo.img");

    const ProgramRun run = StartVelmora({"--quit-when-shown", demo}, offscreen);

    EXPECT_EQ(run.exitCode, 0);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.contains("title: Velmora")) << run.out.toStdString();
    EXPECT_TRUE(lines.contains("button: Chercher")) << run.out.toStdString();
    // The path is escaped because its dots would otherwise match any character; a size of 1 also
    // rules out the image being listed twice.
    EXPECT_EQ(lines.filter(QRegularExpression("^choice: .*" + QRegularExpression::escape(demo))).size(), 1)
        << run.out.toStdString();
}

} // namespace
} // namespace velmora
