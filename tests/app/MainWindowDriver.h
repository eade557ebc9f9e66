#pragma once

#include "DialogDriver.h"
#include "app/MainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <memory>
#include <string>

namespace velmora::test {

// A shown main window with one command-line volume chosen in its drive box, driven
// through its controls by object name as a person would.
struct MainWindowDriver {
    std::unique_ptr<MainWindow> form;

    explicit MainWindowDriver(const std::string& volume)
        : form(std::make_unique<MainWindow>(std::vector<std::string>{volume}))
    {
        form->show();
        QComboBox* drives = Control<QComboBox>("driveBox");
        for (int i = 0; i < drives->count(); ++i)
            if (drives->itemText(i).contains(QString::fromStdString(volume))) drives->setCurrentIndex(i);
    }

    template <typename Widget>
    Widget* Control(const char* name) const
    {
        return Find<Widget>(*form, name);
    }
    QPushButton* Button(const char* name) const { return Control<QPushButton>(name); }
    void Click(const char* button) const { Button(button)->click(); }
    QTreeWidget* FolderTree() const { return Control<QTreeWidget>("folderTree"); }
    QTreeWidget* FileList() const { return Control<QTreeWidget>("fileList"); }
    // The chosen drive's designator, such as "D:".
    QString Designator() const { return Control<QComboBox>("driveBox")->currentText().left(2); }
    AppState& State() const { return form->State(); }
};

} // namespace velmora::test
