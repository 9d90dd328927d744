#pragma once
// The program's message service: real modal Qt dialogs over the active page.

#include "MessageService.h"

namespace tolvane {

class DialogMessageService : public MessageService {
public:
    using MessageService::MessageService;

protected:
    MessageAnswer ask(const Message& message) override;
    QString askText(const QString& prompt, const QString& title) override;
};

}   // namespace tolvane
