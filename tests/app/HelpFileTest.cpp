/*
 * Builds a small folder tree for each combination of help files and compares the URL that HelpUrl
 * returns for its bin and share folders with the expected one.
 */
#include "app/HelpFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(HelpFile, TheChmBesideTheProgramElseTheHtmlHelp)
{
    // At most one of `chm` and `chmIsFolder` may be true, as both create the same path.
    struct Case {
        const char* name;
        bool chm, chmIsFolder, html;
        const char* expected; // relative to the temporary folder; empty for none
    };
    const Case cases[] = {
        {"both: the chm", true, false, true, "bin/Velmora.chm"},
        {"only the html", false, false, true, "share/help/index.html"},
        {"a folder named like the chm is no help", false, true, true, "share/help/index.html"},
        {"only the chm", true, false, false, "bin/Velmora.chm"},
        {"neither", false, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new root for each case, so no file of an earlier case can be found.
        QTemporaryDir root;
        QDir(root.path()).mkpath("bin");
        QDir(root.path()).mkpath("share/help");
        const auto touch = [&](const QString& relative) {
            QFile file(root.filePath(relative));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        };
        if (c.chm) touch("bin/Velmora.chm");
        // The path then exists but is a folder, so a mere test for existence would choose it over
        // the html.
        if (c.chmIsFolder) QDir(root.path()).mkpath("bin/Velmora.chm");
        if (c.html) touch("share/help/index.html");
        const QUrl url = HelpUrl(root.filePath("bin").toStdString(), root.filePath("share").toStdString());
        // An empty `expected` stands for an empty URL; otherwise "bin/Velmora.chm" becomes a file
        // URL below this case's root.
        EXPECT_EQ(url, *c.expected ? QUrl::fromLocalFile(root.filePath(c.expected)) : QUrl());
    }
}

} // namespace
} // namespace velmora
