#pragma once

#include <QDialog>
#include <QImage>
#include <QStringList>

#include <string_view>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace velmora {

class LanguageFile;

// The preview window: the text of one deleted file, its bytes in hex or its picture,
// between a white top strip and a white bottom strip that holds the file's path and OK.
// Created for each preview.
class PreviewWindow final : public QDialog {
    Q_OBJECT

public:
    // The language gives the caption; without one the caption is English.
    explicit PreviewWindow(const velmora::LanguageFile* language, QWidget* parent = nullptr);

    // Appends the text as one further line after what is there, so the file's text starts
    // on the second line. Its own line breaks are kept; a NUL shows as a blank.
    void AddText(const QString& text);
    // Shows `lines` (HexLines) in the fixed-pitch font, in place of the text.
    void ShowHex(const QString& lines);
    // Shows the picture in place of the text, made smaller to fit when it is larger.
    void ShowPicture(const QImage& picture);
    // Says above the text, hex or picture which of the bytes shown could not be read, one
    // line a stretch, so their zeros are not taken for the file's content.
    void ShowNotRead(const QStringList& lines);
    // Shows the file's folder and name in the bottom strip, shortened in the middle to fit.
    void ShowPath(std::u16string_view folderAndName);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LayOut();
    void FitPicture();

    // Controls, named as their objectName.
    QWidget* topStrip;
    QLabel* notReadLabel; // hidden unless bytes shown were not read
    QPlainTextEdit* textView;
    QLabel* pictureView; // hidden unless a picture is shown
    QWidget* bottomStrip;
    QLabel* pathLabel;
    QPushButton* okButton;

    QImage picture_;
};

} // namespace velmora
