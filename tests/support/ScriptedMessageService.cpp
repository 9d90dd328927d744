/*
 * Records each request before answering from the front of its queue; an empty queue gives the
 * default button or an empty text, and clear drops answers and records alike.
 */
#include "ScriptedMessageService.h"

namespace tolvane {

void ScriptedMessageService::clear()
{
    answers_.clear();
    inputs_.clear();
    messages_.clear();
    inputRequests_.clear();
}

MessageAnswer ScriptedMessageService::ask(const Message& message)
{
    messages_.append(message);
    return answers_.isEmpty() ? defaultAnswer(message.buttons) : answers_.dequeue();
}

QString ScriptedMessageService::askText(const QString& prompt, const QString& title)
{
    inputRequests_.append({prompt, title});
    return inputs_.isEmpty() ? QString() : inputs_.dequeue();
}

}   // namespace tolvane
