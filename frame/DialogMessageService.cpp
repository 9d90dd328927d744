/*
 * Puts each question up as a modal Qt box or input field and waits for the user before returning.
 * The small switches translate the service's enums to Qt's and back, and defaultAnswer decides
 * both which button Enter presses and what an unexpected result counts as. Texts and prompts pass
 * through DialogText first, while titles arrive resolved from the base class and are used as they
 * come.
 */
#include "DialogMessageService.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace tolvane {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons boxButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

QMessageBox::StandardButton boxButton(MessageAnswer answer)
{
    switch (answer) {
    case MessageAnswer::Cancel:
        return QMessageBox::Cancel;
    case MessageAnswer::Yes:
        return QMessageBox::Yes;
    case MessageAnswer::No:
        return QMessageBox::No;
    case MessageAnswer::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// A result that is none of the four buttons counts as the default: No for YesNo, Ok for the other
// sets.
MessageAnswer answerOf(int pressed, MessageButtons buttons)
{
    switch (pressed) {
    case QMessageBox::Ok:
        return MessageAnswer::Ok;
    case QMessageBox::Cancel:
        return MessageAnswer::Cancel;
    case QMessageBox::Yes:
        return MessageAnswer::Yes;
    case QMessageBox::No:
        return MessageAnswer::No;
    default:
        return defaultAnswer(buttons);
    }
}

}   // namespace

QString DialogText(QString text)
{
    // A carriage return ends a line; a CR LF pair is one line end, not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only lone carriage returns are left by now; replacing them first would turn a CR LF pair
    // into two line ends.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // The line breaker may break after a hyphen; U+2011 looks the same and
    // never breaks. Message boxes do not offer their text for copying here.
    static const QRegularExpression address(QStringLiteral("[^\\s]*@[^\\s]*"));
    // In "mail a-b@c-d now" the match runs from 5 to 12: "mail " is copied as it is, both hyphens
    // are replaced, and done becomes 12, so " now" is added after the loop.
    QString shown;
    qsizetype done = 0;
    for (const QRegularExpressionMatch& match : address.globalMatch(text)) {
        shown += text.mid(done, match.capturedStart() - done);
        shown += match.captured().replace(QLatin1Char('-'), QChar(0x2011));
        done = match.capturedEnd();
    }
    shown += text.mid(done);
    return shown;
}

MessageAnswer DialogMessageService::ask(const Message& message)
{
    QMessageBox box(boxIcon(message.icon), message.title, DialogText(message.text),
                    boxButtons(message.buttons), QApplication::activeWindow());
    // Otherwise Qt guesses the format, and text that looks like HTML would lose its tags and line
    // ends.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(boxButton(defaultAnswer(message.buttons)));
    return answerOf(box.exec(), message.buttons);
}

QString DialogMessageService::askText(const QString& prompt, const QString& title)
{
    bool accepted = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, DialogText(prompt),
                                               QLineEdit::Normal, QString(), &accepted);
    return accepted ? text : QString();
}

}   // namespace tolvane
