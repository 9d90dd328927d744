#pragma once
// The program's message service: real modal Qt dialogs over the active page.

#include "MessageService.h"

namespace tolvane {

// The text a message box shows: a carriage return (or CR LF) ends a line, and
// a word holding an address (an '@') is never broken across lines: its
// hyphens become non-breaking hyphens, so the box wraps at spaces around it.
QString DialogText(QString text);

class DialogMessageService : public MessageService {
public:
    using MessageService::MessageService;

protected:
    MessageAnswer ask(const Message& message) override;
    QString askText(const QString& prompt, const QString& title) override;
};

}   // namespace tolvane
