#pragma once
// Message and input boxes. Pages ask through this one interface and never
// build a dialog themselves: the program hands them DialogMessageService,
// which shows real dialogs, and tests hand them ScriptedMessageService, which
// answers from a queue and records every question.

#include <QString>

namespace tolvane {

enum class MessageIcon { None, Exclamation, Critical, Question };
enum class MessageButtons { Ok, OkCancel, YesNo };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct Message {
    QString text;    // lines separated by a carriage return, "\r"
    QString title;   // empty: the program's title
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;

    bool operator==(const Message&) const = default;
};

// The button that Enter presses: the first one, except No for Yes and No, so
// that a hasty key never confirms a question.
MessageAnswer defaultAnswer(MessageButtons buttons);

class MessageService {
public:
    explicit MessageService(QString programTitle = QStringLiteral("Tolvane"));
    virtual ~MessageService();

    MessageService(const MessageService&) = delete;
    MessageService& operator=(const MessageService&) = delete;

    // Shows the message and returns the button pressed. Without a title the
    // box carries the program's title.
    MessageAnswer messageBox(const QString& text, MessageIcon icon = MessageIcon::None,
                             MessageButtons buttons = MessageButtons::Ok, const QString& title = {});

    // Asks for a line of text; empty when the user cancels.
    QString inputBox(const QString& prompt, const QString& title = {});

    const QString& programTitle() const { return programTitle_; }

protected:
    // Both receive the title already resolved.
    virtual MessageAnswer ask(const Message& message) = 0;
    virtual QString askText(const QString& prompt, const QString& title) = 0;

private:
    QString titleOrProgramTitle(const QString& title) const;

    QString programTitle_;
};

}   // namespace tolvane
