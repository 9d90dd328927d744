/*
 * Lets the user pick a file name and the sections of a text report on the network in the shared
 * state, then writes that report. The constructor creates the controls, lays them out and connects
 * them, in that order because the later steps use the widgets made first. A click in the list or a
 * typed name ends up as a path in state_.ResultsFileName, which is where saveFile looks for its
 * target. Before writing, saveFile has mayReport check the network and asks about overwriting; the
 * file name label then shows the progress.
 */
#include "SaveResults.h"

#include "ControlNames.h"
#include "ExaminedNetwork.h"
#include "FileBrowser.h"
#include "FileChoice.h"
#include "FileLists.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageNumbers.h"
#include "PublicStuff.h"
#include "ReportNames.h"
#include "ReportText.h"
#include "WholeFile.h"

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10635, 9405);

// The boxes by index, and the order they are stacked in: the report's order.
const std::array<const char*, 7> SectionCaptions{
    "Input Patterns",
    "General Information (Training info etc.)",
    "Network Responses (Output and Hidden)",
    "Network Errors",
    "Connection Weights",
    "Output Patterns",
    "Network SSE As A Function Of Sweeps",
};
// Each entry is a box index: index 1, the general information, is shown first and index 0, the
// input patterns, fifth. Every index must appear once, or a box would be missing from both the
// layout and the tab order.
constexpr std::array<int, 7> ReportOrder{1, 2, 3, 4, 0, 5, 6};
// Goes by box index, not by the order shown: boxes 1 to 4 start checked, 0, 5 and 6 clear.
constexpr std::array<bool, 7> CheckedAtStart{false, true, true, true, true, false, false};

// This colour stays for a save that failed; the other one appears only once the file is on disk.
const QColor SavingColour(255, 0, 0);
const QColor SavedColour(0, 255, 0);

}   // namespace

// Keeps the state's generation as it is at opening, for mayReport to compare when the user saves.
SaveResults::SaveResults(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state), openedFor_(GenerationOf(state))
{
    setWindowTitle(QStringLiteral("Save Results To A Text File -- Heskel Neural Network Code"));
    createControls();
    createLayout();
    connectSignals();
}

void SaveResults::createControls()
{
    QWidget* page = content();
    title_ =
        makeHeading(page, QStringLiteral("Label1"), QStringLiteral("Heskel Perceptron Program 2003 Edition"));
    fileHeading_ =
        makeTitle(page, QStringLiteral("Label2"), QStringLiteral("Choose The Name Of The File To Be Saved"));

    browser_ = makeFileBrowser(page, messages(), QStringLiteral("*.txt"), 1);

    fileButton_ = makeButton(page, QStringLiteral("FileButton"), QStringLiteral("Create A New Filename"));
    dirButton_ = makeButton(page, QStringLiteral("DirButton"), QStringLiteral("Create A New Directory"));
    // Side by side under the lists these two need only the room of their
    // captions: with the usual margins around them they reached past the lists.
    for (QPushButton* button : {fileButton_, dirButton_}) button->setMinimumWidth(button->sizeHint().width());
    propertyLabel_ = makeTitle(page, QStringLiteral("PropertyLabel"),
                               QStringLiteral("Choose The Properties To Save In The File"));
    // The boxes share one name and are told apart by their index, which is also their place in
    // sections_.
    for (int index = 0; index < int(sections_.size()); ++index) {
        sections_[index] = named(new QCheckBox(QString::fromLatin1(SectionCaptions[index]), page),
                                 QStringLiteral("Check1"), index);
        sections_[index]->setChecked(CheckedAtStart[index]);
    }
    fileLabel_ = makeTitle(page, QStringLiteral("FileLabel"), QStringLiteral("Name Of File To Be Saved:"));
    fileNameLabel_ = makeLabel(page, QStringLiteral("FileNameLabel"), QString());
    // Without this the label would not paint the background colour that showProgress puts in its
    // palette.
    fileNameLabel_->setAutoFillBackground(true);
    fileNameLabel_->setMinimumHeight(fileNameLabel_->fontMetrics().height() * 2);
    saveFile_ = makeButton(page, QStringLiteral("SaveFile"), QStringLiteral("Save The File"));
    close_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Close"));
}

void SaveResults::createLayout()
{
    auto* lists = new QVBoxLayout;
    lists->addWidget(fileHeading_);
    lists->addWidget(browser_->driveList());
    // The equal stretch factors share the spare height between the two lists, while the rows
    // around them keep their own height.
    lists->addWidget(browser_->directoryList(), 1);
    lists->addWidget(browser_->fileList(), 1);
    auto* nameButtons = new QHBoxLayout;
    nameButtons->setSpacing(12);
    nameButtons->addWidget(fileButton_);
    nameButtons->addWidget(dirButton_);
    lists->addLayout(nameButtons);

    auto* choices = new QVBoxLayout;
    choices->addWidget(propertyLabel_);
    for (int index : ReportOrder) choices->addWidget(sections_[index]);
    choices->addSpacing(24);
    choices->addWidget(fileLabel_);
    choices->addWidget(fileNameLabel_);
    choices->addStretch(1);
    choices->addWidget(saveFile_);
    choices->addSpacing(8);
    choices->addWidget(close_);

    auto* columns = new QHBoxLayout;
    columns->addLayout(lists, 1);
    columns->addSpacing(24);
    columns->addLayout(choices, 1);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(title_);
    page->addSpacing(8);
    page->addLayout(columns, 1);

    // Tab walks the page top to bottom, the sections in the report's order.
    QWidget* previous = close_;
    // Starting from close_ makes the order a ring: the first pass puts the drive list after it,
    // and the last call below leads back to it. Each call links one pair, so previous has to move
    // on with every step.
    for (QWidget* next : std::initializer_list<QWidget*>{browser_->driveList(), browser_->directoryList(),
                                                         browser_->fileList(), fileButton_, dirButton_}) {
        setTabOrder(previous, next);
        previous = next;
    }
    for (int index : ReportOrder) {
        setTabOrder(previous, sections_[index]);
        previous = sections_[index];
    }
    setTabOrder(previous, saveFile_);
    setTabOrder(saveFile_, close_);
}

void SaveResults::connectSignals()
{
    connect(browser_->fileList(), &FileList::fileSelected, this, &SaveResults::fileClicked);
    connect(fileButton_, &QPushButton::clicked, this, &SaveResults::nameNewFile);
    connect(dirButton_, &QPushButton::clicked, this, &SaveResults::makeNewDirectory);
    connect(saveFile_, &QPushButton::clicked, this, &SaveResults::saveFile);
    connect(close_, &QPushButton::clicked, this, &SaveResults::unload);
}

void SaveResults::fileClicked(const QString& fileName)
{
    fileNameLabel_->setText(fileName);
    // The label shows the bare name, but the state keeps the path in the folder listed at this
    // moment, so browsing to another folder does not by itself redirect the save.
    state_.ResultsFileName = QDir(browser_->fileList()->path()).filePath(fileName).toStdString();
}

// The answer is the choice at once: an empty or refused name leaves none, so
// "Save The File" cannot write to a name chosen before.
void SaveResults::nameNewFile()
{
    const QString typed =
        messages().inputBox(QStringLiteral("Enter name of file to save:"), QStringLiteral("Name File"));
    state_.ResultsFileName = typed.toStdString();
    // The state already holds the empty name here, which makes saveFile return without doing
    // anything.
    if (typed.isEmpty()) return;
    const QString name = QString::fromStdString(ReportFileName(typed.toStdString()));
    // Both forms are checked, the name as typed and the one ReportFileName makes of it. The second
    // check is skipped once the first refuses, so the user gets a single message.
    if (refusedName(typed) || refusedName(name)) {
        state_.ResultsFileName.clear();
        return;
    }
    fileNameLabel_->setText(name);
    state_.ResultsFileName = QDir(browser_->fileList()->path()).filePath(name).toStdString();
}

void SaveResults::makeNewDirectory()
{
    const QString name =
        messages().inputBox(QStringLiteral("Enter name of directory:"), QStringLiteral("Create Directory"));
    if (name.isEmpty() || refusedName(name)) return;
    const QString path = QDir(browser_->fileList()->path()).filePath(name);
    if (const auto reason = MakeDirectory(path)) {
        messages().messageBox(QStringLiteral("The directory %1 could not be created:\r%2").arg(path, *reason),
                              MessageIcon::Exclamation);
        return;
    }
    // The program's current directory moves along with the browser; savePictureAs also builds its
    // suggested path from it. Both happen only after the directory has really been made.
    QDir::setCurrent(path);
    browser_->setPath(path);
}

// Returns true only after telling the user why, so a caller just has to stop.
bool SaveResults::refusedName(const QString& name)
{
    const auto problem = NameProblem(name.toStdString());
    if (!problem) return false;
    messages().messageBox(
        QStringLiteral("\"%1\" cannot be used as a name:\r%2").arg(name, QString::fromStdString(*problem)),
        MessageIcon::Exclamation);
    return true;
}

// A report of another network than the page was opened for, or of arrays
// that do not fit their sizes, would be wrong or read past them: neither is
// written, and no earlier file is touched.
bool SaveResults::mayReport()
{
    // The generation is compared first, so the shapes are checked only for the network the page
    // was opened for. Either refusal ends in false with nothing written.
    if (refusedAsChanged(messages(), GenerationOf(state_) != openedFor_)) return false;
    if (const auto fault = CheckShapes(state_)) {
        messages().messageBox(QStringLiteral("The report cannot be written:\r%1")
                                  .arg(QString::fromStdString(fault->Describe())),
                              MessageIcon::Exclamation);
        return false;
    }
    return true;
}

void SaveResults::saveFile()
{
    // With no name chosen the button does nothing, and mayReport with its messages is not reached.
    if (state_.ResultsFileName.empty() || !mayReport()) return;
    const QString path = QString::fromStdString(state_.ResultsFileName);
    const QFileInfo target(path);
    // The question comes up only when the path is an existing file; any answer but Yes ends the
    // save before the label changes.
    if (target.isFile()
        && messages().messageBox(QStringLiteral("File already exists -- overwrite it?"),
                                 MessageIcon::Question, MessageButtons::YesNo,
                                 QStringLiteral("Pre-existing Filename"))
            != MessageAnswer::Yes)
        return;

    // The name being saved, whether it was clicked in the list or typed.
    showProgress(target.fileName() + QStringLiteral(" being saved..."), SavingColour);
    // Date, time and number separators all follow the default QLocale, so the whole report keeps
    // to one convention.
    const QLocale locale;
    const ReportStamp stamp{locale.toString(QDate::currentDate(), QLocale::ShortFormat).toStdString(),
                            locale.toString(QTime::currentTime(), QLocale::ShortFormat).toStdString(),
                            systemSeparators()};
    const std::string report = WriteReport(state_, chosenSections(), stamp);
    // fromRawData does not copy the text: report owns the bytes and must stay alive and unchanged
    // until SaveWholeFile returns.
    const auto failure =
        SaveWholeFile(path, QByteArray::fromRawData(report.data(), static_cast<qsizetype>(report.size())));
    if (failure) {
        // Replaces the "being saved" text before the message box opens, so the label does not
        // claim a save in progress while the user reads the reason.
        showProgress(target.fileName() + QStringLiteral(" has not been saved."), SavingColour);
        messages().messageBox(QStringLiteral("The report could not be saved as %1:\r%2").arg(path, *failure),
                              MessageIcon::Exclamation);
        return;
    }
    showProgress(QStringLiteral("The file has been saved!"), SavedColour);
}

ReportSections SaveResults::chosenSections() const
{
    const auto checked = [this](int index) { return sections_[index]->isChecked(); };
    // The values fill ReportSections by position, in the same sequence as ReportOrder, so the
    // fifth is box 0. If the fields of ReportSections were reordered without this line, a box
    // would switch another section on or off.
    return {checked(1), checked(2), checked(3), checked(4), checked(0), checked(5), checked(6)};
}

void SaveResults::showProgress(const QString& caption, const QColor& background)
{
    QPalette palette = fileNameLabel_->palette();
    // Background and text colour are set together, so the caption stays black on red or green even
    // under a theme with light text.
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, Qt::black);
    fileNameLabel_->setPalette(palette);
    fileNameLabel_->setText(caption);
    // repaint() draws at once. saveFile builds and writes the report without returning to the
    // event loop, so a mere update() would show the "being saved" text too late or not at all.
    fileNameLabel_->repaint();
}

}   // namespace tolvane
