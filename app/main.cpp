// Tolvane: creates the one network state and the services every page shares,
// then opens the load page on the current directory. The program ends when a
// page ends it or the last page closes.

#include "DialogMessageService.h"
#include "LoadFile.h"
#include "Navigator.h"
#include "NetworkState.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tolvane"));

    // Declared before the navigator, so both outlive every page.
    const auto state = std::make_unique<tolvane::NetworkState>();
    tolvane::DialogMessageService messages;
    tolvane::Navigator navigator;
    QObject::connect(&navigator, &tolvane::Navigator::programEnded, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    const tolvane::PageServices services{navigator, messages};
    navigator.load<tolvane::LoadFile>(services, *state)->showPage();
    return QApplication::exec();
}
