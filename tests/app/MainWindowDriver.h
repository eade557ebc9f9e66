/*
 * Gives tests a real, shown main window and short calls to work it. The constructor picks the
 * wanted volume in the drive box, so a test can press Find at once. The control helpers look their
 * widget up at each call, and the row helpers read the model the view shows, so a row number holds
 * just until the list is sorted, filtered or refilled.
 */
#pragma once

#include "DialogDriver.h"
#include "app/FileListModel.h"
#include "app/MainWindow.h"

#include <QComboBox>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <stdexcept>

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
        // The entry is matched by the volume's text inside its caption. If several match, the last
        // one stays chosen; if none does, the box keeps the choice it opened with.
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
    QTreeView* FileList() const { return Control<QTreeView>("fileList"); }
    // The file list's rows as shown: filtered and sorted.
    int FileCount() const { return FileList()->model()->rowCount(); }
    QVariant Cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return FileList()->model()->index(row, column).data(role);
    }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < FileCount(); ++row) texts << Cell(row, column).toString();
        return texts;
    }
    // The first shown row of that name.
    int Row(const QString& name) const
    {
        for (int row = 0; row < FileCount(); ++row)
            if (Cell(row, FileListModel::NameColumn).toString() == name) return row;
        // Throwing spares callers a check for a missing row, which would otherwise go on into Cell
        // or SetChecked as a number.
        throw std::logic_error("no row " + name.toStdString());
    }
    bool Checked(int row) const { return Cell(row, FileListModel::NameColumn, Qt::CheckStateRole).toInt() == Qt::Checked; }
    void SetChecked(int row, bool checked) const
    {
        // Goes through the model's check state role, the way a click on the check box in the view
        // does.
        FileList()->model()->setData(FileList()->model()->index(row, FileListModel::NameColumn),
                                     checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    void SetCurrent(int row) const { FileList()->setCurrentIndex(FileList()->model()->index(row, 0)); }
    // The chosen drive's designator, such as "D:".
    QString Designator() const { return Control<QComboBox>("driveBox")->currentText().left(2); }
    AppState& State() const { return form->State(); }
};

} // namespace velmora::test
