/*
 * Builds the shared pieces of the file-choosing pages: a browser with named lists, the grid that
 * holds them, the description block and the row that joins it to two buttons. The browser and the
 * text boxes are children of the page, which deletes them, so FileInformation keeps plain pointers
 * and frees nothing. The layouts are returned without a parent, for the caller to place.
 */
#include "FileChoice.h"

#include "ControlNames.h"
#include "FileBrowser.h"
#include "FileLists.h"
#include "PageControls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

FileBrowser* makeFileBrowser(QWidget* page, MessageService& messages, const QString& pattern, int number)
{
    auto* browser = new FileBrowser(pattern, messages, page);
    const QString suffix = QString::number(number);
    browser->driveList()->setObjectName(QStringLiteral("Drive") + suffix);
    browser->directoryList()->setObjectName(QStringLiteral("Dir") + suffix);
    browser->fileList()->setObjectName(QStringLiteral("File") + suffix);
    return browser;
}

QGridLayout* makeFileListsLayout(const FileBrowser& browser)
{
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(16);
    lists->addWidget(browser.driveList(), 0, 0);
    lists->addWidget(browser.directoryList(), 1, 0);
    // The file list spans both rows, level with the drives and the directories together.
    lists->addWidget(browser.fileList(), 0, 1, 2, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);
    return lists;
}

FileInformation::FileInformation(QWidget* page, const QStringList& captions)
{
    for (int index = 0; index < int(captions.size()); ++index) {
        const QString name = indexedName(QStringLiteral("Label8"), index);
        labels_.push_back(index == 0 ? makeTitle(page, name, captions[index])
                                     : makeLabel(page, name, captions[index]));
    }
    // One text fewer than captions, as the first caption is the title: four captions give four
    // labels and three texts. Writing index + 1 < size also copes with an empty list.
    for (int index = 0; index + 1 < int(captions.size()); ++index) {
        auto* text = named(new QLineEdit(page), QStringLiteral("OutputText"), index);
        // They show what the file holds; nothing is changed here.
        text->setReadOnly(true);
        texts_.push_back(text);
    }
    hide();
    for (QLabel* label : labels_) keepRoomWhenHidden(label);
    for (QLineEdit* text : texts_) keepRoomWhenHidden(text);
}

QGridLayout* FileInformation::makeLayout() const
{
    auto* information = new QGridLayout;
    // The title spans both columns. It must exist, so a block made by the default constructor or
    // from no captions cannot be laid out.
    information->addWidget(labels_.front(), 0, 0, 1, 2);
    for (int row = 0; row < int(texts_.size()); ++row) {
        // Text k belongs to label k + 1, because label 0 is the title.
        information->addWidget(labels_[std::size_t(row) + 1], row + 1, 0);
        information->addWidget(texts_[std::size_t(row)], row + 1, 1);
    }
    information->setColumnStretch(1, 1);
    return information;
}

void FileInformation::show(const QStringList& texts)
{
    // QStringList::value gives an empty string past the end, so a short list clears the remaining
    // boxes instead of leaving the previous file's details; surplus texts are ignored.
    for (std::size_t index = 0; index < texts_.size(); ++index)
        texts_[index]->setText(texts.value(int(index)));
    for (QLabel* label : labels_) label->show();
    for (QLineEdit* text : texts_) {
        text->show();
        // setText leaves the cursor at the end, which would scroll a long text to its tail.
        text->setCursorPosition(0);
    }
}

void FileInformation::hide()
{
    for (QLabel* label : labels_) label->hide();
    for (QLineEdit* text : texts_) text->hide();
}

QHBoxLayout* makeInformationRow(QLayout* information, QPushButton* upper, QPushButton* lower)
{
    auto* buttons = new QVBoxLayout;
    // The stretch above the buttons takes the spare height and pushes them to the bottom.
    buttons->addStretch(1);
    buttons->addWidget(upper);
    buttons->addSpacing(12);
    buttons->addWidget(lower);

    auto* row = new QHBoxLayout;
    row->addLayout(information, 3);
    row->addSpacing(24);
    row->addLayout(buttons, 2);
    return row;
}

}   // namespace tolvane
