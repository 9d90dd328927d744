#pragma once
// The parts the pattern-file pages share: the drive, directory and file lists
// side by side, and the block that describes the file chosen beside the
// page's two buttons.

#include <QString>
#include <QStringList>

#include <vector>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace tolvane {

class FileBrowser;
class MessageService;

// The three lists of a file-choosing page, named Drive<number>, Dir<number>
// and File<number>, listing the files that match pattern.
FileBrowser* makeFileBrowser(QWidget* page, MessageService& messages, const QString& pattern, int number);

// Drives above directories on the left, the files beside both, halves of
// equal width.
QGridLayout* makeFileListsLayout(const FileBrowser& browser);

// The description of a file: a bold title (Label8(0)) over rows of a caption
// (Label8(k + 1)) and a read-only text (OutputText(k)). It starts hidden and
// keeps its room while hidden, so nothing on the page moves when it appears.
class FileInformation {
public:
    FileInformation() = default;
    // captions: the title, then one caption per text.
    FileInformation(QWidget* page, const QStringList& captions);

    QGridLayout* makeLayout() const;
    // Fills the texts in order, from their first character, and shows the block.
    void show(const QStringList& texts);
    void hide();

private:
    std::vector<QLabel*> labels_;
    std::vector<QLineEdit*> texts_;
};

// The information on the left, the two buttons stacked at the bottom on the
// right (3 : 2 of the width).
QHBoxLayout* makeInformationRow(QLayout* information, QPushButton* upper, QPushButton* lower);

}   // namespace tolvane
