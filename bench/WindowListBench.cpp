// Times the window's file list on a scanned volume (offscreen): showing its largest folder,
// sorting it, a search over every folder, sorting that, filter keystrokes and the verdict
// filter over it, the header's check-all box over it.   velmora_window_list IMAGE [RUNS]

#include "app/CheckAllHeader.h"
#include "app/FileListModel.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Column = velmora::FileListModel::Column;

// The tree node whose folder holds the most deleted files.
QTreeWidgetItem* LargestFolder(QTreeWidget& tree, const velmora::ResultStore& results)
{
    // Keys are full folder paths with a trailing backslash, the form of the section names, since
    // the walk below looks tree nodes up by such a path.
    std::map<QString, std::size_t> counts;
    for (const std::u16string& section : results.SectionNames()) {
        std::size_t lines = 0;
        results.ForEachLine(section, [&](std::u16string_view, std::string_view) { ++lines; });
        counts[QString::fromStdU16String(section)] = lines;
    }
    QTreeWidgetItem* best = nullptr;
    std::size_t bestCount = 0;
    std::vector<std::pair<QTreeWidgetItem*, QString>> pending;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        pending.emplace_back(tree.topLevelItem(i), tree.topLevelItem(i)->text(0) + '\\');
    // Depth-first walk with its own stack. Each entry carries the path built from the node texts,
    // so a node "Users" below "C:" is looked up as C:\Users\. The pair is copied out before
    // pop_back destroys it.
    while (!pending.empty()) {
        auto [node, path] = pending.back();
        pending.pop_back();
        // counts[path] gives 0 for a folder without lines, which the strict comparison does not
        // pick, so the result stays null when no node has lines. Among equal folders the one
        // visited first wins.
        if (counts[path] > bestCount) {
            bestCount = counts[path];
            best = node;
        }
        for (int i = 0; i < node->childCount(); ++i)
            pending.emplace_back(node->child(i), path + node->child(i)->text(0) + '\\');
    }
    return best;
}

// A click on the header's check-all box, as the mouse makes it.
void ClickCheckAllBox(velmora::CheckAllHeader& header)
{
    // BoxRect is in viewport coordinates, which is why the events go to the viewport and not to
    // the header itself.
    const QPointF at = header.BoxRect().center();
    const QPointF global = header.viewport()->mapToGlobal(at);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument tells what is held once the event has happened: the left button on
        // the press, none on the release.
        QMouseEvent click(type, at, global, Qt::LeftButton, type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(header.viewport(), &click);
    }
}

// Collects one duration per step and run. `order` keeps the steps in first-use order, because the
// map would sort them by name.
struct Timings {
    std::map<std::string, std::vector<double>> seconds;
    std::vector<std::string> order;
    int rows = 0;

    // Times `step` up to the list's next paint, as a user would wait for it.
    void Time(const std::string& name, QTreeView& list, const std::function<void()>& step)
    {
        // grab paints the list at once, with any layout still pending, and processEvents delivers
        // what the step left queued, so the clock is read after both. A name must stand for one
        // step per run, or its samples mix.
        QElapsedTimer clock;
        clock.start();
        step();
        list.grab();
        QApplication::processEvents();
        if (!seconds.count(name)) order.push_back(name);
        seconds[name].push_back(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        rows = list.model()->rowCount();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
        return 64;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // The platform plugin is picked while QApplication is built, so the variable has to be set
    // before; the 0 passed to setenv keeps a value set from outside.
    QApplication application(argc, argv);
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    Timings timings;
    std::map<std::string, int> rows;
    for (int run = 0; run < runs; ++run) {
        // A new window each run, so no sort order or filter of its list carries over.
        velmora::MainWindow window({argv[1]});
        window.resize(1200, 800);
        window.show();
        auto* drives = window.findChild<QComboBox*>("driveBox");
        drives->setCurrentIndex(drives->count() - 1);
        window.findChild<QPushButton*>("findButton")->click();
        auto* tree = window.findChild<QTreeWidget*>("folderTree");
        auto* list = window.findChild<QTreeView*>("fileList");
        auto* search = window.findChild<QLineEdit*>("searchField");
        auto* verdicts = window.findChild<QComboBox*>("verdictFilter");
        // Needs the click above to have finished the scan, as the results are read at once.
        QTreeWidgetItem* folder = LargestFolder(*tree, window.State().Scan.Results);
        if (!folder) {
            std::fprintf(stderr, "no folder with deleted files on %s\n", argv[1]);
            return 1;
        }
        const auto time = [&](const std::string& name, const std::function<void()>& step) {
            timings.Time(name, *list, step);
            rows[name] = timings.rows;
        };
        // The steps build on each other: each sort starts from the order the one before left, and
        // the keystrokes narrow and then widen the same search. Moving a step changes what its
        // neighbours measure.
        time("show the largest folder", [&] { tree->setCurrentItem(folder); });
        time("sort it by size", [&] { list->sortByColumn(Column::SizeColumn, Qt::AscendingOrder); });
        time("sort it by name", [&] { list->sortByColumn(Column::NameColumn, Qt::AscendingOrder); });
        time("search every folder: *", [&] { search->setText("*"); });
        // static_cast does not check the type: the list's header must be a CheckAllHeader.
        auto* header = static_cast<velmora::CheckAllHeader*>(list->header());
        time("header box: check every shown file", [&] { ClickCheckAllBox(*header); });
        time("header box: uncheck them", [&] { ClickCheckAllBox(*header); });
        time("sort the search by size", [&] { list->sortByColumn(Column::SizeColumn, Qt::DescendingOrder); });
        time("sort the search by date", [&] { list->sortByColumn(Column::CreatedColumn, Qt::AscendingOrder); });
        time("sort the search by name", [&] { list->sortByColumn(Column::NameColumn, Qt::AscendingOrder); });
        time("keystroke: *1", [&] { search->setText("*1"); });
        time("keystroke: *12", [&] { search->setText("*12"); });
        time("keystroke: *1 (a letter taken back)", [&] { search->setText("*1"); });
        time("keystroke: * (back to every file)", [&] { search->setText("*"); });
        time("verdict filter: intact", [&] { verdicts->setCurrentIndex(1); });
        time("verdict filter: any", [&] { verdicts->setCurrentIndex(0); });
        time("sort the search by verdict", [&] { list->sortByColumn(Column::VerdictColumn, Qt::AscendingOrder); });
        time("clear the search", [&] { search->clear(); });
    }
    for (const std::string& name : timings.order) {
        std::vector<double>& values = timings.seconds[name];
        std::sort(values.begin(), values.end());
        // In the sorted values index size / 2 is the median; for an even count it is the upper of
        // the middle two, so 4 runs give the third value.
        std::printf("%-40s %8d rows  median %.3f s  min %.3f s  max %.3f s\n", name.c_str(), rows[name],
                    values[values.size() / 2], values.front(), values.back());
    }
    return 0;
}
