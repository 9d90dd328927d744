/*
 * Builds the wording the pages show from fixed text and the arguments given. The message-box texts
 * are put together from several parts by lines(), while the status and report texts are single
 * lines. Nothing here displays a text or remembers one.
 */
#include "UninstallTexts.h"

#include <QDir>

namespace tolvane::uninstall {

namespace {

// These are objects set up at program start, so another file's static initialiser must not build a
// message from them.
const QString OtherWay =
    QStringLiteral("Please try using the add/remove programs option in the control panel.");
const QString CannotRun = QStringLiteral("Uninstall cannot run.");

QString lines(std::initializer_list<QString> parts) { return QStringList(parts).join(QLatin1Char('\r')); }

}   // namespace

QString LocatingStatus(const QString& toolName) { return QStringLiteral("Locating   %1 ...").arg(toolName); }

QString CheckingStatus(const QString& logName) { return QStringLiteral("Checking for %1...").arg(logName); }

QString RunningStatus() { return QStringLiteral("File found.  Running Uninstallation..."); }

QString NotFoundStatus() { return QStringLiteral("File Not Found."); }

QString LogMissingMessage()
{
    return lines(
        {QStringLiteral("The installation log file is not in the expected location."), CannotRun, OtherWay});
}

QString ToolMissingMessage()
{
    return lines({QStringLiteral("A necessary executable file cannot be found."), CannotRun, OtherWay});
}

QString CannotRunMessage() { return lines({QStringLiteral("Error - Uninstall cannot run."), OtherWay}); }

QString ReportHeading() { return QStringLiteral("What the removal tool did:"); }

QString RemovalRunningText() { return QStringLiteral("Removing Tolvane ..."); }

QString ToolStoppedText()
{
    return QStringLiteral(
        "The removal tool was stopped before it finished; part of Tolvane may still be in place "
        "(see above).");
}

// Codes 0 to 2 come here too when the tool's last line is missing or empty, so a silent run may
// read "code 0".
QString ToolEndedUnexpectedlyText(int exitCode)
{
    return QStringLiteral(
               "The removal tool ended with code %1 without saying what it did; part of Tolvane may "
               "still be in place (see above).")
        .arg(exitCode);
}

// The closing line is not counted: 10004 lines ending in a proper closing line give 10000 shown, 3
// counted here and 1 as the outcome.
QString LinesNotShownText(int count)
{
    return QStringLiteral("... and %1 more lines, not shown here.").arg(count);
}

QString LocateRequest(const QString& toolName, const QString& toolDirectory)
{
    // Both values go in with one arg() call, so a "%2" inside the tool's name stays as it is;
    // chained calls would replace it.
    return QStringLiteral("The executable file \"%1\" could not be found.  Please indicate its location.  "
                          "(It is normally found in the \"%2\" directory.)")
        .arg(toolName, QDir::toNativeSeparators(toolDirectory));
}

}   // namespace tolvane::uninstall
