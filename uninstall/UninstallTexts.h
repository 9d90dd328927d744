#pragma once
// The uninstaller's status lines and messages, in one place. Lines of a
// message are separated by a carriage return.

#include <QString>

namespace tolvane::uninstall {

QString LocatingStatus(const QString& toolName);
QString CheckingStatus(const QString& logName);
QString RunningStatus();
QString NotFoundStatus();

QString LogMissingMessage();
QString ToolMissingMessage();
QString CannotRunMessage();

// The removal report's page: its heading, its closing line while the tool
// runs and when the tool ended without its own, and the note on lines left out.
QString ReportHeading();
QString RemovalRunningText();
QString ToolStoppedText();
QString ToolEndedUnexpectedlyText(int exitCode);
QString LinesNotShownText(int count);

// The locate page's request; toolDirectory is where the tool normally lies.
QString LocateRequest(const QString& toolName, const QString& toolDirectory);

}   // namespace tolvane::uninstall
