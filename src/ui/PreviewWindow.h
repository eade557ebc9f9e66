#pragma once

#include <QDialog>

#include <string_view>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace velmora {

class LanguageFile;

// The preview window: the text of one deleted file between a white top strip and a white
// bottom strip that holds the file's path and OK. Created for each preview.
class PreviewWindow final : public QDialog {
    Q_OBJECT

public:
    // The language gives the caption; without one the caption is English.
    explicit PreviewWindow(const velmora::LanguageFile* language, QWidget* parent = nullptr);

    // Appends the text as one further line after what is there, so the file's text starts
    // on the second line. Its own line breaks are kept; a NUL shows as a blank.
    void AddText(const QString& text);
    // Shows the file's folder and name in the bottom strip, shortened in the middle to fit.
    void ShowPath(std::u16string_view folderAndName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();

    // Controls, named as their objectName.
    QWidget* topStrip;
    QPlainTextEdit* textView;
    QWidget* bottomStrip;
    QLabel* pathLabel;
    QPushButton* okButton;
};

} // namespace velmora
