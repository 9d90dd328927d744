// Tolvane: creates the one network state, the services every page shares and
// the routes between the pages, then opens the load page on the current
// directory. The program ends when a
// page ends it or the last page closes.

#include "DesktopFiles.h"
#include "DialogMessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ProgramMemory.h"
#include "ProgramRoutes.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));

    // Declared before the navigator, so both outlive every page.
    const auto state = std::make_unique<tolvane::NetworkState>();
    tolvane::DialogMessageService messages;
    tolvane::DesktopServicesFiles files;
    tolvane::ProgramMemory memory;
    tolvane::Navigator navigator;
    QObject::connect(&navigator, &tolvane::Navigator::programEnded, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    tolvane::ProgramRoutes routes(navigator, messages, *state, &files);
    routes.useProgramMemory(memory);
    routes.openLoad();
    return QApplication::exec();
}
