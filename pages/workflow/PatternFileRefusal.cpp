/*
 * Shows a pattern-file error in a message box; the out-of-memory case uses the general report and
 * ignores the caller's icon and buttons.
 */
#include "PatternFileRefusal.h"

#include "WorkflowText.h"

namespace tolvane {

void showPatternFileRefusal(MessageService& messages, const PatternFileError& error, MessageIcon icon,
                            MessageButtons buttons)
{
    if (error.Problem == PatternFileProblem::OutOfMemory)
        messages.messageBox(QString::fromStdString(OutOfMemoryReport()));
    else
        messages.messageBox(QString::fromStdString(error.Message), icon, buttons);
}

}   // namespace tolvane
