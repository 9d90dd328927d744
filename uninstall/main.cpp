// uninstall: asks whether to remove Tolvane, finds the installation log beside
// itself and the removal tool, starts the tool on the log and shows what the
// tool reports until the user closes the window.

#include "DialogMessageService.h"
#include "Navigator.h"
#include "Start.h"
#include "SystemPlatform.h"
#include "UninstallState.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("uninstall"));

    // Declared before the navigator, so they outlive every page.
    tolvane::uninstall::UninstallState state;
    tolvane::uninstall::SystemPlatform platform(
        tolvane::uninstall::SystemPlatform::foldersOfInstalledProgram());
    tolvane::DialogMessageService messages(QStringLiteral("uninstall"));
    tolvane::Navigator navigator;
    QObject::connect(&navigator, &tolvane::Navigator::programEnded, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    const tolvane::PageServices services{navigator, messages};
    navigator.load<tolvane::uninstall::Start>(services, state, platform)->showPage();
    return QApplication::exec();
}
