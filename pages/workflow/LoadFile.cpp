#include "LoadFile.h"

#include "ControlNames.h"
#include "FileBrowser.h"
#include "FileLists.h"
#include "MessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageMemory.h"
#include "PageRoutes.h"
#include "PatternFile.h"
#include "WorkflowText.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

// Design size in twips.
constexpr QSize DesignSize(10785, 9540);

// Captions of the information block; OutputText(k) sits beside Label8(k + 1).
const std::array<const char*, 6> InformationCaptions{
    "Training File Information", "File Name:",     "# of Output Units:",
    "# of Input Units:",         "# of Patterns:", "# of Hidden Units:"};

enum InformationText { FileName = 0, Outputs = 1, Inputs = 2, Patterns = 3, Hidden = 4 };

}   // namespace

LoadFile::LoadFile(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state)
{
    setWindowTitle(QStringLiteral("Multilayer Perceptron -- Load File -- Heskel Neural Net Code"));
    createControls();
    createLayout();
    connectSignals();
}

void LoadFile::createControls()
{
    QWidget* page = content();
    heading_ = makeHeading(page, QStringLiteral("Label1"),
                           QStringLiteral("Heskel Multilayer Perceptron Program 2003"));
    instruction_ = makeLabel(page, QStringLiteral("FileLabel"),
                             QStringLiteral("Use \"Double Clicks\" To Choose The File To Train The Network"));
    instruction_->setAlignment(Qt::AlignCenter);

    browser_ = new FileBrowser(QStringLiteral("*.net"), messages(), page);
    browser_->driveList()->setObjectName(QStringLiteral("Drive1"));
    browser_->directoryList()->setObjectName(QStringLiteral("Dir1"));
    browser_->fileList()->setObjectName(QStringLiteral("File1"));

    for (int index = 0; index < int(informationLabels_.size()); ++index) {
        informationLabels_[index] = index == 0
            ? makeTitle(page, indexedName(QStringLiteral("Label8"), 0), InformationCaptions[0])
            : makeLabel(page, indexedName(QStringLiteral("Label8"), index), InformationCaptions[index]);
    }
    for (int index = 0; index < int(informationTexts_.size()); ++index) {
        informationTexts_[index] = named(new QLineEdit(page), QStringLiteral("OutputText"), index);
        // They show what was read; the counts are changed on the setup page.
        informationTexts_[index]->setReadOnly(true);
    }
    nextPage_ = makeButton(page, QStringLiteral("NextPage"),
                           QStringLiteral("Go To Next Page To Set Training Parameters"));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit"));

    // Until a file is read there is nothing to show and nowhere to go.
    for (QLabel* label : informationLabels_) label->hide();
    for (QLineEdit* text : informationTexts_) text->hide();
    nextPage_->hide();
}

void LoadFile::createLayout()
{
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(16);
    lists->addWidget(browser_->driveList(), 0, 0);
    lists->addWidget(browser_->directoryList(), 1, 0);
    lists->addWidget(browser_->fileList(), 0, 1, 2, 1);
    lists->setColumnStretch(0, 1);
    lists->setColumnStretch(1, 1);

    auto* information = new QGridLayout;
    information->addWidget(informationLabels_[0], 0, 0, 1, 2);
    for (int text = 0; text < int(informationTexts_.size()); ++text) {
        information->addWidget(informationLabels_[text + 1], text + 1, 0);
        information->addWidget(informationTexts_[text], text + 1, 1);
    }
    information->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(nextPage_);
    buttons->addSpacing(12);
    buttons->addWidget(exit_);

    auto* lower = new QHBoxLayout;
    lower->addLayout(information, 3);
    lower->addSpacing(24);
    lower->addLayout(buttons, 2);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(heading_);
    page->addSpacing(4);
    page->addWidget(instruction_);
    page->addSpacing(4);
    page->addLayout(lists, 1);
    page->addSpacing(12);
    page->addLayout(lower);

    // The block appears in place when a file is read; nothing else moves.
    for (QLabel* label : informationLabels_) keepRoomWhenHidden(label);
    for (QLineEdit* text : informationTexts_) keepRoomWhenHidden(text);
    keepRoomWhenHidden(nextPage_);
}

void LoadFile::connectSignals()
{
    connect(browser_->fileList(), &FileList::fileDoubleClicked, this, &LoadFile::readFile);
    connect(nextPage_, &QPushButton::clicked, this, &LoadFile::goToNextPage);
    connect(exit_, &QPushButton::clicked, this, &LoadFile::endProgram);
}

// A refused file leaves the state as it was (the reader guarantees it), so the
// name and the information shown stay those of the problem read before.
void LoadFile::readFile(const QString& fileName)
{
    const QString path = QDir(browser_->fileList()->path()).filePath(fileName);
    const auto error = ReadPatternFile(state_, QFile::encodeName(QDir::toNativeSeparators(path)).toStdString(),
                                       MemoryAvailableTo(services()));
    if (error) {
        // An allocation that failed although the file was costed gets the
        // program's out-of-memory form; every other refusal says what is wrong.
        if (error->Problem == PatternFileProblem::OutOfMemory)
            messages().messageBox(QString::fromStdString(OutOfMemoryReport()));
        else
            messages().messageBox(QString::fromStdString(error->Message), MessageIcon::Exclamation);
        return;
    }
    state_.PatternFileName = fileName.toStdString();
    showFileInformation(fileName);
}

void LoadFile::showFileInformation(const QString& fileName)
{
    informationTexts_[FileName]->setText(fileName);
    informationTexts_[Patterns]->setText(QString::number(state_.NumPatterns));
    informationTexts_[Inputs]->setText(QString::number(state_.NumInputs));
    informationTexts_[Hidden]->setText(QString::number(state_.NumHidden));
    informationTexts_[Outputs]->setText(QString::number(state_.NumOutputs));
    for (QLabel* label : informationLabels_) label->show();
    for (QLineEdit* text : informationTexts_) {
        text->show();
        text->setCursorPosition(0);
    }
    nextPage_->show();
}

void LoadFile::goToNextPage()
{
    state_.FreshStart = true;
    state_.KeepHiddenCount = false;
    routes().openSetup();
    unload();
}

}   // namespace tolvane
