/*
 * Fills in the program's title where a page gave none, then hands the question to the derived
 * class through ask or askText.
 */
#include "MessageService.h"

#include <utility>

namespace tolvane {

MessageAnswer defaultAnswer(MessageButtons buttons)
{
    // OkCancel falls to Ok here; YesNo is the one set whose default declines.
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

MessageService::MessageService(QString programTitle) : programTitle_(std::move(programTitle)) {}

MessageService::~MessageService() = default;

MessageAnswer MessageService::messageBox(const QString& text, MessageIcon icon, MessageButtons buttons,
                                         const QString& title)
{
    return ask({text, titleOrProgramTitle(title), icon, buttons});
}

QString MessageService::inputBox(const QString& prompt, const QString& title)
{
    return askText(prompt, titleOrProgramTitle(title));
}

QString MessageService::titleOrProgramTitle(const QString& title) const
{
    // A null title and an empty one are treated alike.
    return title.isEmpty() ? programTitle_ : title;
}

}   // namespace tolvane
