#pragma once

#include "FixtureManifest.h"
#include "MainWindowDriver.h"
#include "Sha256.h"
#include "platform/qt/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace velmora::test {

// No restore destination or option left over from an earlier test.
struct FreshRestoreSettings {
    FreshRestoreSettings()
    {
        for (const char* value : {RestoreFolderValue, FlatLayoutValue, RestoreStreamsValue}) WriteRegString(value, {});
    }
};

// The main window after Find on a fixture; restores go to a temp folder under the home
// folder, where the folder dialog starts and where users restore to.
struct ScannedWindow : FreshRestoreSettings, MainWindowDriver {
    FixtureManifest fixture;
    QTemporaryDir out{QDir::homePath() + "/.velmora-test-XXXXXX"};

    // `image`, when given, stands in for the fixture's image (a damaged copy of it).
    explicit ScannedWindow(const std::string& fixtureName = "basic", const std::string& image = {})
        : MainWindowDriver(image.empty() ? Fixture(fixtureName).ImagePath() : image), fixture(Fixture(fixtureName))
    {
        Click("findButton");
    }

    // The folder node of a path such as "" (the drive) or "data".
    QTreeWidgetItem* Node(const QStringList& components) const
    {
        QTreeWidgetItem* node = FolderTree()->topLevelItem(0);
        for (const QString& component : components) {
            QTreeWidgetItem* next = nullptr;
            for (int i = 0; i < node->childCount(); ++i)
                if (node->child(i)->text(0) == component) next = node->child(i);
            if (!next) throw std::logic_error("no folder " + component.toStdString());
            node = next;
        }
        return node;
    }

    void Select(const QStringList& components) { FolderTree()->setCurrentItem(Node(components)); }

    std::string OutputSha(const QString& name) const
    {
        return Sha256OfFile((out.path() + "/" + name).toStdString());
    }

    const ManifestFile& Manifest(const std::string& path) const
    {
        return *std::find_if(fixture.files.begin(), fixture.files.end(),
                             [&](const ManifestFile& f) { return f.path == path; });
    }
};

} // namespace velmora::test
