/*
 * Lets the user look through drives and folders for the uninstall tool and passes the outcome to
 * the Uninstall page through the shared UninstallState. Choosing a folder makes the file list
 * report a new path, and the first file it then offers is compared with ToolName. An exact match
 * stores ToolPath, sets ToolFound and ends the page without a further click. Continue or closing
 * the window ends it with ToolFound false. Both outcomes leave through returnToUninstall, which
 * sets returning_ so that the page finishes only once.
 */
#include "NotFound.h"

#include "FileBrowser.h"
#include "FileLists.h"
#include "Navigator.h"
#include "PageControls.h"
#include "Uninstall.h"
#include "UninstallControls.h"
#include "UninstallPlatform.h"
#include "UninstallState.h"
#include "UninstallTexts.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane::uninstall {

namespace {

// Design size in twips.
constexpr QSize DesignSize(7365, 6045);

}   // namespace

NotFound::NotFound(const PageServices& services, UninstallState& state, UninstallPlatform& platform)
    : Page(services, DesignSize), state_(state), platform_(platform)
{
    setWindowTitle(QStringLiteral("Executable Not Found"));
    // The controls must come first: the layout and the connections both dereference the widgets
    // made here.
    createControls();
    createLayout();
    connectSignals();
}

void NotFound::onLoad()
{
    if (auto* uninstall = navigator().loadedPage<Uninstall>()) uninstall->hidePage();
    browser_->fileList()->setPattern(state_.ToolName);
    state_.LocatePageShown = true;
}

void NotFound::createControls()
{
    QWidget* page = content();
    request_ = makeQuestion(page, QStringLiteral("Label1"),
                            LocateRequest(state_.ToolName, platform_.toolDirectory()));
    browser_ = new FileBrowser(state_.ToolName, messages(), page);
    browser_->driveList()->setObjectName(QStringLiteral("Drive1"));
    browser_->directoryList()->setObjectName(QStringLiteral("Dir1"));
    browser_->fileList()->setObjectName(QStringLiteral("File1"));
    executableText_ = new QLineEdit(QStringLiteral("File not found."), page);
    executableText_->setObjectName(QStringLiteral("ExecutableText"));
    // It shows the file the list offers; typing a name there would find nothing.
    executableText_->setReadOnly(true);
    hint_ = makeLabel(page, QStringLiteral("Label2"),
                      QStringLiteral("If unable to find file please press continue."));
    continue_ = makeAnswerButton(page, QStringLiteral("Continue"), QStringLiteral("Continue"));
}

void NotFound::createLayout()
{
    auto* lists = new QGridLayout;
    lists->setHorizontalSpacing(16);
    lists->addWidget(browser_->driveList(), 0, 0);
    lists->addWidget(browser_->directoryList(), 1, 0);
    lists->addWidget(browser_->fileList(), 0, 1, 2, 1);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(1, 2);

    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 16);
    page->addWidget(request_);
    page->addSpacing(8);
    page->addLayout(lists, 1);
    page->addSpacing(8);
    page->addWidget(executableText_);
    page->addSpacing(8);
    page->addWidget(hint_);
    page->addWidget(continue_, 0, Qt::AlignRight);
}

void NotFound::connectSignals()
{
    FileList* files = browser_->fileList();
    connect(files, &FileList::pathChanged, this, &NotFound::directoryChanged);
    connect(files, &FileList::loaded, this, &NotFound::filesRead);
    // A double-click only copies the name into the text field; it neither sets ToolPath nor ends
    // the page.
    connect(files, &FileList::fileDoubleClicked, executableText_, &QLineEdit::setText);
    connect(continue_, &QPushButton::clicked, this, &NotFound::giveUp);
}

// The file list reads a folder in the background: its files may be there at
// once (a folder read before) or only when the list reports them.
void NotFound::directoryChanged()
{
    awaitingFiles_ = true;
    takeFirstFile();
}

void NotFound::filesRead()
{
    // A load reported after a file was already taken is ignored until the path changes again, so
    // it can't reset the selection.
    if (awaitingFiles_) takeFirstFile();
}

void NotFound::takeFirstFile()
{
    FileList* files = browser_->fileList();
    // With no files yet, awaitingFiles_ stays true, so the next loaded signal tries again.
    if (returning_ || files->fileCount() == 0) return;
    awaitingFiles_ = false;
    const QString first = files->fileNames().constFirst();
    files->selectFile(first);
    executableText_->setText(first);
    // The list matches names whatever their letter case; only the exact name is the tool.
    if (first != state_.ToolName) return;
    state_.ToolPath = QDir(files->path()).filePath(first);
    state_.ToolFound = true;
    returnToUninstall();
}

void NotFound::giveUp()
{
    if (returning_) return;
    // Clears the flag explicitly, so the state can't keep an earlier success.
    state_.ToolFound = false;
    returnToUninstall();
}

void NotFound::returnToUninstall()
{
    // Set before unload, so a close event arriving from here on goes to Page::closeEvent instead
    // of giving up and overwriting ToolFound.
    returning_ = true;
    if (auto* uninstall = navigator().loadedPage<Uninstall>()) uninstall->showPage();
    unload();
}

void NotFound::closeEvent(QCloseEvent* event)
{
    // Closing the window before an outcome counts as giving up, so the Uninstall page, if loaded,
    // is shown again.
    if (!returning_) {
        event->accept();
        giveUp();
        return;
    }
    Page::closeEvent(event);
}

}   // namespace tolvane::uninstall
