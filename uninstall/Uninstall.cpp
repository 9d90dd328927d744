#include "Uninstall.h"

#include "InstallNames.h"
#include "MessageService.h"
#include "Navigator.h"
#include "NotFound.h"
#include "PageControls.h"
#include "RemovalReport.h"
#include "ToolRun.h"
#include "UninstallPlatform.h"
#include "UninstallState.h"
#include "UninstallTexts.h"

#include <QDir>
#include <QLabel>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace tolvane::uninstall {

namespace {

// Design size in twips.
constexpr QSize DesignSize(5295, 1545);

// The tool's switches that name the log and the installation's own prefix,
// the only one it may take from the log.
const QString LogSwitch = QStringLiteral("-n");
const QString PrefixSwitch = QStringLiteral("--prefix");

}   // namespace

Uninstall::Uninstall(const PageServices& services, UninstallState& state, UninstallPlatform& platform)
    : Page(services, DesignSize), state_(state), platform_(platform)
{
    setWindowTitle(QStringLiteral("Uninstalling Tolvane"));
    createControls();
    createLayout();
}

void Uninstall::createControls()
{
    QWidget* page = content();
    heading_ = makeLabel(page, QStringLiteral("Label1"), QStringLiteral("Uninstalling Tolvane ...."));
    status_ = makeLabel(page, QStringLiteral("Label2"), LocatingStatus(QString::fromUtf8(RemovalToolName)));
}

void Uninstall::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(16, 12, 16, 12);
    page->addWidget(heading_);
    page->addSpacing(8);
    page->addWidget(status_);
    page->addStretch(1);
}

// A run-time failure anywhere in the steps ends in the one error message.
void Uninstall::onLoad()
{
    try {
        runSteps();
    } catch (const std::exception&) {
        cannotRun();
    }
}

void Uninstall::onActivate()
{
    if (!state_.LocatePageShown) return;
    try {
        actOnLocatePage();
    } catch (const std::exception&) {
        cannotRun();
    }
}

void Uninstall::runSteps()
{
    const QString logName = QString::fromUtf8(InstallLogName);
    state_.ToolName = QString::fromUtf8(RemovalToolName);
    state_.LogPath = QDir(platform_.programDirectory()).filePath(logName);

    showPage();
    setStatus(CheckingStatus(logName));
    if (!platform_.fileExists(state_.LogPath)) {
        messages().messageBox(LogMissingMessage());
        endProgram();
        return;
    }

    QString toolPath = QDir(platform_.toolDirectory()).filePath(state_.ToolName);
    if (!platform_.fileExists(toolPath)) {
        toolPath = platform_.searchTree(platform_.installationPrefix(), state_.ToolName);
        if (toolPath.isEmpty()) {
            // The locate page decides; this page acts when it comes back.
            navigator().load<NotFound>(services(), state_, platform_)->showPage();
            return;
        }
    }
    startTool(toolPath);
}

void Uninstall::actOnLocatePage()
{
    if (!state_.ToolFound) {
        setStatus(NotFoundStatus());
        messages().messageBox(ToolMissingMessage());
        endProgram();
        return;
    }
    startTool(state_.ToolPath);
}

// The tool's report goes on a page of its own, which stays until the user
// has read it; this page's work is done.
void Uninstall::startTool(const QString& toolPath)
{
    setStatus(RunningStatus());
    std::unique_ptr<ToolRun> run = platform_.startTool(
        toolPath, {LogSwitch, state_.LogPath, PrefixSwitch, platform_.installationPrefix()});
    if (!run) {
        cannotRun();
        return;
    }
    navigator().load<RemovalReport>(services(), std::move(run))->showPage();
    unload();
}

void Uninstall::cannotRun()
{
    messages().messageBox(CannotRunMessage());
    unload();
    endProgram();
}

void Uninstall::setStatus(const QString& text)
{
    status_->setText(text);
    if (status_->isVisible()) status_->repaint();
}

}   // namespace tolvane::uninstall
