#include "Generalize.h"

#include "ControlNames.h"
#include "FileBrowser.h"
#include "FileLists.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageMemory.h"
#include "PatternFile.h"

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

constexpr QSize DesignSize(10830, 9930);

// Label8(k + 1) captions the box OutputText(k).
const std::array<const char*, 5> InformationCaptions{"File Information", "File Name:", "# of Output Units:",
                                                     "# of Input Units:", "# of Patterns:"};
enum InformationText { FileName = 0, Outputs = 1, Inputs = 2, Patterns = 3 };

const char* const Explanation =
    "This form can be used to read in a new file that can be presented to the network that has just been "
    "trained.  Generalization can be tested by choosing a file here, and then going back to the "
    "\"TestPerceptron\" form to see how the network responds to the new patterns.  The effect of previous "
    "learning on new learning can be explored by choosing a file here, and then returning to the "
    "\"Perceptron\" form without resetting the weights.  You can then continue training the network using "
    "the new set of patterns.";
const char* const Warning =
    "If you load a file from this form, then it will replace the file that you have used to train the "
    "perceptron.  So make sure that you are finished exploring how the perceptron handles the current file "
    "before you load a file from this form!";

const QString MismatchOnCheck =
    QStringLiteral("New file does not have the same number of inputs or outputs as the old!");
const QString MismatchOnRead =
    QStringLiteral("New file not input because it does not have the same number of inputs or outputs as the old!");

}   // namespace

Generalize::Generalize(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state)
{
    setWindowTitle(QStringLiteral("Perceptron -- Load A Different File To Test Generalization"));
    createControls();
    createLayout();
    connectSignals();
}

void Generalize::createControls()
{
    QWidget* page = content();
    explanation_ = makeLabel(page, QStringLiteral("Label1"), QString::fromLatin1(Explanation));
    warning_ = makeLabel(page, QStringLiteral("Label2"), QString::fromLatin1(Warning));
    instruction_ =
        makeTitle(page, QStringLiteral("FileLabel"),
                  QStringLiteral("Use \"Double Clicks\" To Choose A New File For Testing The Current Network"));
    instruction_->setAlignment(Qt::AlignCenter);

    browser_ = new FileBrowser(QStringLiteral("*.net"), messages(), page);
    browser_->driveList()->setObjectName(QStringLiteral("Drive2"));
    browser_->directoryList()->setObjectName(QStringLiteral("Dir2"));
    browser_->fileList()->setObjectName(QStringLiteral("File2"));

    for (int index = 0; index < int(informationLabels_.size()); ++index) {
        const QString caption = QString::fromLatin1(InformationCaptions[index]);
        const QString name = indexedName(QStringLiteral("Label8"), index);
        informationLabels_[index] = index == 0 ? makeTitle(page, name, caption) : makeLabel(page, name, caption);
        informationLabels_[index]->hide();
    }
    for (int index = 0; index < int(informationTexts_.size()); ++index) {
        informationTexts_[index] = named(new QLineEdit(page), QStringLiteral("OutputText"), index);
        informationTexts_[index]->setReadOnly(true);
        informationTexts_[index]->hide();
    }
    readNewFile_ = makeButton(page, QStringLiteral("ReadNewFile"), QStringLiteral("Read The New File"));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit This Form"));
}

void Generalize::createLayout()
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
    buttons->addWidget(readNewFile_);
    buttons->addSpacing(12);
    buttons->addWidget(exit_);

    auto* lower = new QHBoxLayout;
    lower->addLayout(information, 3);
    lower->addSpacing(24);
    lower->addLayout(buttons, 2);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(explanation_);
    page->addSpacing(6);
    page->addWidget(warning_);
    page->addSpacing(10);
    page->addWidget(instruction_);
    page->addSpacing(4);
    page->addLayout(lists, 1);
    page->addSpacing(12);
    page->addLayout(lower);

    for (QLabel* label : informationLabels_) keepRoomWhenHidden(label);
    for (QLineEdit* text : informationTexts_) keepRoomWhenHidden(text);
}

void Generalize::connectSignals()
{
    connect(browser_->fileList(), &FileList::fileDoubleClicked, this, &Generalize::checkChosenFile);
    connect(readNewFile_, &QPushButton::clicked, this, &Generalize::readNewFile);
    connect(exit_, &QPushButton::clicked, this, &Generalize::unload);
}

QString Generalize::pathOf(const QString& fileName) const
{
    return QDir(browser_->fileList()->path()).filePath(fileName);
}

void Generalize::checkChosenFile(const QString& fileName)
{
    const auto header = checkHeader(fileName);
    if (header && state_.NewFileMismatch) showMessage(MismatchOnCheck);
}

// Reads the file's header, shows it and keeps in the state whether the file
// fits the network. A header that cannot be read is answered with the
// reader's reason and counts as a file that does not fit; the information of
// a file checked before is taken away, as it no longer describes the choice.
std::optional<PatternFileHeader> Generalize::checkHeader(const QString& fileName)
{
    const PatternFileHeaderResult result =
        ReadPatternFileHeader(QFile::encodeName(pathOf(fileName)).toStdString());
    if (result.Error) {
        state_.NewFileMismatch = true;
        for (QLabel* label : informationLabels_) label->hide();
        for (QLineEdit* text : informationTexts_) text->hide();
        showMessage(QString::fromStdString(result.Error->Message));
        return std::nullopt;
    }
    const PatternFileHeader& header = result.Header;
    showFileInformation(fileName, header);
    state_.NewFileMismatch = header.NumOutputs != state_.NumOutputs || header.NumInputs != state_.NumInputs;
    return header;
}

void Generalize::showFileInformation(const QString& fileName, const PatternFileHeader& header)
{
    informationTexts_[FileName]->setText(fileName);
    informationTexts_[Outputs]->setText(QString::number(header.NumOutputs));
    informationTexts_[Inputs]->setText(QString::number(header.NumInputs));
    informationTexts_[Patterns]->setText(QString::number(header.NumPatterns));
    for (QLabel* label : informationLabels_) label->show();
    for (QLineEdit* text : informationTexts_) {
        text->show();
        text->setCursorPosition(0);
    }
}

// The selected file is checked again here: it may only have been clicked, or
// have changed since its double-click. A read that fails leaves the old
// patterns, as the reader reads into a new problem first.
void Generalize::readNewFile()
{
    state_.KeepHiddenCount = true;
    const QString fileName = browser_->fileList()->fileName();
    if (fileName.isEmpty()) {
        showMessage(QStringLiteral("No file name has been selected!"));
        return;
    }
    if (!checkHeader(fileName)) return;
    if (state_.NewFileMismatch) {
        showMessage(MismatchOnRead);
        return;
    }
    if (const auto error = ReadPatternFile(state_, QFile::encodeName(pathOf(fileName)).toStdString(),
                                           MemoryAvailableTo(services()))) {
        showMessage(QString::fromStdString(error->Message));
        return;
    }
    state_.PatternFileName = fileName.toStdString();
    state_.FreshStart = false;
    state_.EpochCount = 0;
    unload();
}

void Generalize::showMessage(const QString& text)
{
    messages().messageBox(text, MessageIcon::Critical, MessageButtons::OkCancel);
}

}   // namespace tolvane
