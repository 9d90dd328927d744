/*
 * Words the notice for a page whose network or patterns have changed, and hands the flag back so
 * that a caller can guard an action with one call.
 */
#include "ExaminedNetwork.h"

#include "MessageService.h"

namespace tolvane {

QString ChangedNetworkMessage()
{
    return QStringLiteral("The network or its patterns have changed since this page was opened.\r"
                          "Close this page, then open it again from the \"Testing The Multilayer "
                          "Perceptron\" page.");
}

bool refusedAsChanged(MessageService& messages, bool changed)
{
    if (changed) messages.messageBox(ChangedNetworkMessage(), MessageIcon::Exclamation);
    return changed;
}

}   // namespace tolvane
