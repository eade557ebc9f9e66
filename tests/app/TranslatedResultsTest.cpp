// In French the window shows what the core found in French: why a verdict is what it is,
// what became of each restored file, why the restore could not judge it, what the scan
// read in place of a damaged structure. None of it may come through in English.

#include "ScannedWindow.h"
#include "WholeFile.h"
#include "language/TextTable.h"
#include "platform/qt/Settings.h"
#include "ui/FolderDialog.h"
#include "ui/InformationBox.h"
#include "ui/QtTranslations.h"
#include "ui/RestoreResultBox.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace velmora {
namespace {

constexpr int French = 1;

// The phrases of every text the core's values are worded with, cut at the placeholders:
// a French line that holds one of them holds English. Short pieces ("bytes ") could be
// part of a name, and French writes a few words the English way ("intact").
std::vector<QString> EnglishPhrases()
{
    std::vector<QString> phrases;
    for (const LanguageText* text : EveryText()) {
        if (text->Section == u"Velmora" && !text->Key.starts_with(u"Verdict")) continue;
        if (text->Section == u"About" || text->Section == u"Products") continue;
        for (const QString& piece : QString::fromStdU16String(std::u16string(text->English)).split(QRegularExpression("%[1-9]")))
            if (piece.trimmed().size() >= 12) phrases.push_back(piece.trimmed());
    }
    return phrases;
}

void ExpectNoEnglish(const QStringList& lines)
{
    static const std::vector<QString> phrases = EnglishPhrases();
    for (const QString& line : lines)
        for (const QString& phrase : phrases)
            EXPECT_FALSE(line.contains(phrase)) << line.toStdString() << "\n  holds \"" << phrase.toStdString() << "\"";
}

// The fixture volume as a window in French finds it, from `image` when that is a damaged copy.
struct FrenchWindow : test::ScannedWindow {
    explicit FrenchWindow(const std::string& fixture, const std::string& image = {})
        : ScannedWindow(fixture, image.empty() ? test::Fixture(fixture).ImagePath() : image)
    {
        form->LanguageChosen(French);
        Click("findButton");
    }
    ~FrenchWindow()
    {
        WriteLanguage(0);
        UseQtTranslations(0);
    }

    // Restores every file of the folder and gives the lines of the result box.
    QStringList RestoreAll(const QStringList& folder)
    {
        Select(folder);
        for (int row = 0; row < FileCount(); ++row) SetChecked(row, true);
        SetCurrent(0);
        FolderDialog::SetNextAnswer(out.path());
        RestoreResultBox::SetNextAnswer(RestoreResultBox::Answer::Ok);
        Click("restoreButton");
        return RestoreResultBox::Answered() ? RestoreResultBox::Answered()->Text.split('\n') : QStringList();
    }

    // Every row's verdict and its tooltip, in the folder shown.
    QStringList Verdicts()
    {
        QStringList lines;
        for (int row = 0; row < FileCount(); ++row) {
            lines << Cell(row, FileListModel::VerdictColumn).toString();
            lines << Cell(row, FileListModel::VerdictColumn, Qt::ToolTipRole).toString().split('\n');
        }
        return lines;
    }

    QString StatusNote() const { return Control<QLabel>("statusNotePanel")->toolTip(); }
};

// The verdict volume: files overwritten before the scan, in part or whole, and a picture
// whose first bytes another file wrote.
TEST(TranslatedResults, OverwrittenFilesAreToldInFrench)
{
    FrenchWindow window("verdict");
    for (const QStringList& folder : {QStringList{"Taken"}, QStringList{"Photos"}, QStringList{"Kept"}}) {
        SCOPED_TRACE(folder.join('/').toStdString());
        window.Select(folder);
        ExpectNoEnglish(window.Verdicts());
        const QStringList lines = window.RestoreAll(folder);
        ASSERT_FALSE(lines.isEmpty());
        ExpectNoEnglish(lines);
    }
    const QStringList taken = window.RestoreAll({"Taken"});
    EXPECT_TRUE(taken.contains(QString::fromStdU16String(window.State().CurrentFolder) +
                               "part.bin: restauré, mais 38 % avait été écrasé avant l'analyse"))
        << taken.join('\n').toStdString();
}

// Without $Bitmap the verdicts are unknown, and the result box says why it could not judge
// the files it restored: both in French.
TEST(TranslatedResults, FilesThatCouldNotBeJudgedAreToldInFrench)
{
    QTemporaryDir folder;
    const std::string image = (folder.path() + "/no-bitmap.img").toStdString();
    test::Fixture("verdict").WriteCopyWithSignature(6, test::BadRecordSignature, image);
    FrenchWindow window("verdict", image);
    window.Select({"Kept"});
    const QStringList verdicts = window.Verdicts();
    ExpectNoEnglish(verdicts);
    EXPECT_TRUE(verdicts.contains("l’enregistrement 6 ($Bitmap) est endommagé")) << verdicts.join('\n').toStdString();
    const QStringList lines = window.RestoreAll({"Kept"});
    ExpectNoEnglish(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains("n'ont pas pu être vérifiés (l’enregistrement 6 ($Bitmap) est endommagé)");
    })) << lines.join('\n').toStdString();
}

// An image cut short: files whose data lies past its end are unreadable and come back in
// part, with zeros where the image ends, and the status line says what the scan found.
TEST(TranslatedResults, AnImageCutShortIsToldInFrench)
{
    QTemporaryDir folder;
    const std::string image = (folder.path() + "/cut.img").toStdString();
    const std::string whole = test::ReadWholeFile(test::Fixture("basic").ImagePath());
    std::ofstream(image, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size() / 2));
    FrenchWindow window("basic", image);
    ExpectNoEnglish({window.StatusNote()});
    EXPECT_TRUE(window.StatusNote().contains("L’image est plus courte que son volume")) << window.StatusNote().toStdString();
    window.Select({});
    const QStringList verdicts = window.Verdicts();
    ExpectNoEnglish(verdicts);
    EXPECT_TRUE(std::any_of(verdicts.begin(), verdicts.end(), [](const QString& line) {
        return line.contains("octets se trouvent au-delà de la fin de l’image ou du disque");
    })) << verdicts.join('\n').toStdString();
    const QStringList lines = window.RestoreAll({});
    ASSERT_FALSE(lines.isEmpty());
    ExpectNoEnglish(lines);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(": partiel; octets 0 à ") && line.contains("remplis de zéros : l’image ou le disque se termine");
    })) << lines.join('\n').toStdString();
}

// A source that cannot be read is told in the language chosen after it was listed.
TEST(TranslatedResults, ASourceThatCannotBeReadIsToldInTheLanguageChosenSince)
{
    test::MainWindowDriver window("/nonexistent/volume.img");
    window.form->LanguageChosen(French);
    InformationBox::AnswerNextWithOk();
    window.Click("findButton");
    WriteLanguage(0);
    UseQtTranslations(0);
    ASSERT_TRUE(InformationBox::Answered());
    const QStringList lines = InformationBox::Answered()->Text.split('\n');
    ExpectNoEnglish(lines);
    EXPECT_EQ(lines.value(1), "Fichier ou périphérique introuvable : /nonexistent/volume.img");
}

} // namespace
} // namespace velmora
