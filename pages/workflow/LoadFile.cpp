#include "LoadFile.h"

#include "FileBrowser.h"
#include "FileLists.h"
#include "MemoryAvailableTo.h"
#include "MessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageRoutes.h"
#include "PatternFile.h"
#include "PatternFileRefusal.h"
#include "ProgramMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

// Design size in twips.
constexpr QSize DesignSize(10785, 9540);

// The title of the information block, then the caption of each of its texts.
const QStringList InformationCaptions{"Training File Information", "File Name:",     "# of Output Units:",
                                      "# of Input Units:",         "# of Patterns:", "# of Hidden Units:"};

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

    browser_ = makeFileBrowser(page, messages(), QStringLiteral("*.net"), 1);
    // The lists open where the last pattern file was read, when it still exists.
    if (services().memory != nullptr)
        if (auto folder = services().memory->lastPatternFolder()) browser_->setPath(*folder);
    // It shows what was read; the counts are changed on the setup page.
    information_ = FileInformation(page, InformationCaptions);
    nextPage_ = makeButton(page, QStringLiteral("NextPage"),
                           QStringLiteral("Go To Next Page To Set Training Parameters"));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit"));
    openNetwork_ = makeButton(page, QStringLiteral("OpenNetwork"), QStringLiteral("Open A Saved Network"));

    // Until a file is read there is nothing to show and nowhere to go.
    nextPage_->hide();
}

void LoadFile::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(heading_);
    page->addSpacing(4);
    page->addWidget(instruction_);
    page->addSpacing(4);
    page->addLayout(makeFileListsLayout(*browser_), 1);
    page->addSpacing(12);
    QHBoxLayout* information = makeInformationRow(information_.makeLayout(), nextPage_, exit_);
    // Above the buttons' column, which keeps its two buttons at its foot.
    if (auto* buttons = qobject_cast<QVBoxLayout*>(information->itemAt(information->count() - 1)->layout()))
        buttons->insertWidget(0, openNetwork_);
    page->addLayout(information);

    // The button appears in place when a file is read, as the information does.
    keepRoomWhenHidden(nextPage_);
}

void LoadFile::connectSignals()
{
    connect(browser_->fileList(), &FileList::fileDoubleClicked, this, &LoadFile::readFile);
    connect(nextPage_, &QPushButton::clicked, this, &LoadFile::goToNextPage);
    connect(exit_, &QPushButton::clicked, this, &LoadFile::endProgram);
    connect(openNetwork_, &QPushButton::clicked, this, [this] { routes().openSavedNetwork(); });
}

// A refused file leaves the state as it was (the reader guarantees it), so the
// name and the information shown stay those of the problem read before.
void LoadFile::readFile(const QString& fileName)
{
    const QString path = QDir(browser_->fileList()->path()).filePath(fileName);
    const auto error =
        ReadPatternFile(state_, QFile::encodeName(QDir::toNativeSeparators(path)).toStdString(),
                        MemoryAvailableTo(services()));
    if (error) {
        showPatternFileRefusal(messages(), *error, MessageIcon::Exclamation);
        return;
    }
    state_.PatternFileName = fileName.toStdString();
    state_.PatternFilePath = QFile::encodeName(path).toStdString();
    if (services().memory != nullptr) services().memory->rememberPatternFile(path);
    showFileInformation(fileName);
}

void LoadFile::openFile(const QString& path)
{
    const QFileInfo file(path);
    if (!browser_->setPath(file.absolutePath())) return;
    browser_->fileList()->selectFile(file.fileName());
    readFile(file.fileName());
}

void LoadFile::showFileInformation(const QString& fileName)
{
    information_.show({fileName, QString::number(state_.NumOutputs), QString::number(state_.NumInputs),
                       QString::number(state_.NumPatterns), QString::number(state_.NumHidden)});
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
