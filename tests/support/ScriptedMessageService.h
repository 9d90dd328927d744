#pragma once
// The message service of tests: no dialog appears. Every message and input
// box asked is recorded (with its title already resolved); answers come from
// queues the test fills beforehand.

#include "MessageService.h"

#include <QList>
#include <QQueue>

namespace tolvane {

struct InputRequest {
    QString prompt;
    QString title;

    bool operator==(const InputRequest&) const = default;
};

class ScriptedMessageService : public MessageService {
public:
    using MessageService::MessageService;

    // The next message box returns this; with an empty queue a box returns
    // its default button (OK, or No for Yes and No).
    void queueAnswer(MessageAnswer answer) { answers_.enqueue(answer); }
    // The next input box returns this; with an empty queue it returns an
    // empty text, as when the user cancels.
    void queueInput(const QString& text) { inputs_.enqueue(text); }

    const QList<Message>& messages() const { return messages_; }
    const QList<InputRequest>& inputRequests() const { return inputRequests_; }
    void clear();

protected:
    MessageAnswer ask(const Message& message) override;
    QString askText(const QString& prompt, const QString& title) override;

private:
    QQueue<MessageAnswer> answers_;
    QQueue<QString> inputs_;
    QList<Message> messages_;
    QList<InputRequest> inputRequests_;
};

}   // namespace tolvane
