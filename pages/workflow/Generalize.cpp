/*
 * Lets the user swap the patterns in memory for those of another file while the trained network
 * stays. A double-click only checks the file's header and shows its counts; the button checks the
 * selected file again and then reads it. Both ways go through checkHeader, which leaves its
 * verdict in the shared state as NewFileMismatch. Only a successful read changes the recorded file
 * name and path, sets the epoch count back and closes the page.
 */
#include "Generalize.h"

#include "FileBrowser.h"
#include "FileLists.h"
#include "MemoryAvailableTo.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PatternFile.h"
#include "PatternFileRefusal.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

// In twips, 1440 to the inch: 10830 by 9930 is about 7.5 by 6.9 inches.
constexpr QSize DesignSize(10830, 9930);

// The title of the information block, then the caption of each of its texts.
const QStringList InformationCaptions{
    "File Information", "File Name:", "# of Output Units:", "# of Input Units:", "# of Patterns:"};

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

// For a double-click, where nothing was going to be read yet; MismatchOnRead answers the button
// and says that the read did not happen.
const QString MismatchOnCheck =
    QStringLiteral("New file does not have the same number of inputs or outputs as the old!");
const QString MismatchOnRead = QStringLiteral(
    "New file not input because it does not have the same number of inputs or outputs as the old!");

}   // namespace

// createControls must run first, as the other two steps use the widgets it makes.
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
    instruction_ = makeTitle(
        page, QStringLiteral("FileLabel"),
        QStringLiteral("Use \"Double Clicks\" To Choose A New File For Testing The Current Network"));
    instruction_->setAlignment(Qt::AlignCenter);

    browser_ = makeFileBrowser(page, messages(), QStringLiteral("*.net"), 2);
    information_ = FileInformation(page, InformationCaptions);
    readNewFile_ = makeButton(page, QStringLiteral("ReadNewFile"), QStringLiteral("Read The New File"));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit This Form"));
}

void Generalize::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(explanation_);
    page->addSpacing(6);
    page->addWidget(warning_);
    page->addSpacing(10);
    page->addWidget(instruction_);
    page->addSpacing(4);
    page->addLayout(makeFileListsLayout(*browser_), 1);
    page->addSpacing(12);
    page->addLayout(makeInformationRow(information_.makeLayout(), readNewFile_, exit_));
}

void Generalize::connectSignals()
{
    connect(browser_->fileList(), &FileList::fileDoubleClicked, this, &Generalize::checkChosenFile);
    connect(readNewFile_, &QPushButton::clicked, this, &Generalize::readNewFile);
    connect(exit_, &QPushButton::clicked, this, &Generalize::unload);
}

// Joins the name to the directory the file list shows at the time of the call, so the same name
// gives another path once the user has moved to another directory.
QString Generalize::pathOf(const QString& fileName) const
{
    return QDir(browser_->fileList()->path()).filePath(fileName);
}

// An unreadable header also sets NewFileMismatch, but checkHeader has already told the user why.
// Testing the returned header first avoids a second message.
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
        // Set here as well, so that a "fits" left by an earlier file cannot stand for one that
        // could not be read.
        state_.NewFileMismatch = true;
        information_.hide();
        showMessage(QString::fromStdString(result.Error->Message));
        return std::nullopt;
    }
    const PatternFileHeader& header = result.Header;
    showFileInformation(fileName, header);
    // Only the layer sizes must agree; the number of patterns may differ. With 2 inputs and 1
    // output in the network, a file of 2 inputs and 2 outputs is a mismatch, though its counts
    // have been shown.
    state_.NewFileMismatch = header.NumOutputs != state_.NumOutputs || header.NumInputs != state_.NumInputs;
    return header;
}

void Generalize::showFileInformation(const QString& fileName, const PatternFileHeader& header)
{
    information_.show({fileName, QString::number(header.NumOutputs), QString::number(header.NumInputs),
                       QString::number(header.NumPatterns)});
}

// The selected file is checked again here: it may only have been clicked, or
// have changed since its double-click. A read that fails leaves the old
// patterns, as the reader reads into a new problem first.
void Generalize::readNewFile()
{
    // Set before any check, so it holds even when the read is then refused. Moving on from the
    // file-loading page sets it back to false.
    state_.KeepHiddenCount = true;
    const QString fileName = browser_->fileList()->fileName();
    if (fileName.isEmpty()) {
        showMessage(QStringLiteral("No file name has been selected!"));
        return;
    }
    // No message here: checkHeader has given the reader's reason already.
    if (!checkHeader(fileName)) return;
    if (state_.NewFileMismatch) {
        showMessage(MismatchOnRead);
        return;
    }
    // The state is passed in for the reader to fill. On an error the lines below are skipped, so
    // the recorded name, path and epoch count still belong to the old patterns.
    if (const auto error = ReadPatternFile(state_, QFile::encodeName(pathOf(fileName)).toStdString(),
                                           MemoryAvailableTo(services()))) {
        showPatternFileRefusal(messages(), *error, MessageIcon::Critical, MessageButtons::OkCancel);
        return;
    }
    state_.PatternFileName = fileName.toStdString();
    state_.PatternFilePath = QFile::encodeName(pathOf(fileName)).toStdString();
    // The file-loading page sets this to true before setup; here it is false because the trained
    // network is kept. The epoch count starts again at 0 for the new patterns.
    state_.FreshStart = false;
    state_.EpochCount = 0;
    unload();
}

// The box offers OK and Cancel, but the answer is not looked at: either one just returns to the
// page.
void Generalize::showMessage(const QString& text)
{
    messages().messageBox(text, MessageIcon::Critical, MessageButtons::OkCancel);
}

}   // namespace tolvane
