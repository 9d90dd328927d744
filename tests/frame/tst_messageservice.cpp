// Message and input boxes: the title rule, the default buttons, the scripted
// service of the tests and the real dialogs of the program.

#include "DialogMessageService.h"
#include "ScriptedMessageService.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTimer>

#include <functional>

using namespace tolvane;

// Checks message and input boxes on two services that take the same calls: ScriptedMessageService,
// which records requests and answers from queues, and DialogMessageService, which opens real Qt
// dialogs. Each _data slot fills a table, and the slot of the same name runs once per row,
// fetching the columns by name. The dialog tests have to call whenDialogOpens before the blocking
// box call: its callback copies what the dialog shows into locals and sends the key or click that
// closes it, and the comparisons follow once the call has returned. The metatype declarations let
// the three types travel through QVariant as test columns.
Q_DECLARE_METATYPE(tolvane::MessageIcon)
Q_DECLARE_METATYPE(tolvane::MessageButtons)
Q_DECLARE_METATYPE(tolvane::MessageAnswer)

class tst_MessageService : public QObject {
    Q_OBJECT

private slots:
    void scriptedRecordsEveryMessage_data();
    void scriptedRecordsEveryMessage();
    void scriptedAnswersInTurnThenWithTheDefault_data();
    void scriptedAnswersInTurnThenWithTheDefault();
    void scriptedInputBox();
    void anotherProgramsTitle();

    void dialogShowsEachLine();
    void addressIsNeverBroken_data();
    void addressIsNeverBroken();
    void dialogButtons_data();
    void dialogButtons();
    void dialogInputBox_data();
    void dialogInputBox();

private:
    // Runs act on the dialog that opens next, from inside its own event loop.
    static void whenDialogOpens(std::function<void(QDialog*)> act);
};

void tst_MessageService::scriptedRecordsEveryMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<QString>("title");
    // Kept apart from title because the record holds the title the box would carry; a caption
    // given by the caller, such as "Learning Rate", must come through unchanged.
    QTest::addColumn<QString>("expectedTitle");

    QTest::newRow("plain notice") << "Done." << MessageIcon::None << MessageButtons::Ok << ""
                                  << "Tolvane";
    // The carriage return must reach the record as it is: scripted messages keep the raw text, and
    // only the dialog side turns line ends into "\n".
    QTest::newRow("title naming the field") << "Enter a number\rbetween 0 and 100" << MessageIcon::Exclamation
                                            << MessageButtons::Ok << "Learning Rate"
                                            << "Learning Rate";
    QTest::newRow("critical with OK and Cancel")
        << "The range is reversed." << MessageIcon::Critical << MessageButtons::OkCancel << ""
        << "Tolvane";
    QTest::newRow("question") << "Go on?" << MessageIcon::Question << MessageButtons::YesNo << ""
                              << "Tolvane";
}

void tst_MessageService::scriptedRecordsEveryMessage()
{
    QFETCH(QString, text);
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(QString, title);
    QFETCH(QString, expectedTitle);
    ScriptedMessageService messages;

    // A message ahead of the row's own shows that records are appended in call order, so the row's
    // message must be the second of two.
    messages.messageBox(QStringLiteral("first"));
    messages.messageBox(text, icon, buttons, title);

    // A failed comparison leaves the function, so at(1) below is reached only with two records
    // present.
    QCOMPARE(messages.messages().size(), 2);
    const Message asked = messages.messages().at(1);
    QCOMPARE(asked.text, text);
    QCOMPARE(asked.icon, icon);
    QCOMPARE(asked.buttons, buttons);
    QCOMPARE(asked.title, expectedTitle);
}

void tst_MessageService::scriptedAnswersInTurnThenWithTheDefault_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageAnswer>("defaultAnswer");

    QTest::newRow("OK") << MessageButtons::Ok << MessageAnswer::Ok;
    QTest::newRow("OK and Cancel") << MessageButtons::OkCancel << MessageAnswer::Ok;
    // The fallback for a Yes and No box is No, the same answer that Enter gives in the real
    // dialog.
    QTest::newRow("Yes and No: No") << MessageButtons::YesNo << MessageAnswer::No;
}

void tst_MessageService::scriptedAnswersInTurnThenWithTheDefault()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageAnswer, defaultAnswer);
    ScriptedMessageService messages;
    // Queued answers come back first in, first out, and are not matched against the buttons: even
    // the row with OK alone gets Yes and then Cancel.
    messages.queueAnswer(MessageAnswer::Yes);
    messages.queueAnswer(MessageAnswer::Cancel);

    QCOMPARE(messages.messageBox("1", MessageIcon::None, buttons), MessageAnswer::Yes);
    QCOMPARE(messages.messageBox("2", MessageIcon::None, buttons), MessageAnswer::Cancel);
    // Both queued answers are used up by now, so the fallback for this set of buttons must appear.
    QCOMPARE(messages.messageBox("3", MessageIcon::None, buttons), defaultAnswer);
}

void tst_MessageService::scriptedInputBox()
{
    ScriptedMessageService messages;
    // One queued text serves two calls; the second finds the queue empty and gets an empty string,
    // as if the user had cancelled.
    messages.queueInput(QStringLiteral("report.txt"));

    QCOMPARE(messages.inputBox("Name of the report file?"), QStringLiteral("report.txt"));
    QCOMPARE(messages.inputBox("Again?", "Save Results"), QString());

    // Both requests are recorded, the unanswered one too. The first call passes no title and is
    // recorded under "Tolvane".
    const QList<InputRequest> expected{{"Name of the report file?", "Tolvane"}, {"Again?", "Save Results"}};
    QCOMPARE(messages.inputRequests(), expected);
    // Input boxes have a list of their own and must not show up among the messages.
    QVERIFY(messages.messages().isEmpty());
}

void tst_MessageService::anotherProgramsTitle()
{
    // The title given to the constructor replaces "Tolvane" as the fallback for message boxes and
    // input boxes alike.
    ScriptedMessageService messages(QStringLiteral("uninstall"));

    messages.messageBox("Remove Tolvane?", MessageIcon::Question, MessageButtons::YesNo);
    messages.inputBox("Folder?");

    QCOMPARE(messages.messages().at(0).title, QStringLiteral("uninstall"));
    QCOMPARE(messages.inputRequests().at(0).title, QStringLiteral("uninstall"));
}

void tst_MessageService::whenDialogOpens(std::function<void(QDialog*)> act)
{
    // A zero timer fires only when an event loop runs. Set before the blocking call, it is
    // delivered by the dialog's own loop, when the dialog is the active modal widget. The callback
    // is moved into the lambda because it runs after this function has returned; the locals it
    // refers to still exist, as their test is waiting inside the box call.
    QTimer::singleShot(0, qApp, [act = std::move(act)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // On failure this leaves the lambda only, so act never receives a null dialog.
        QVERIFY(dialog);
        act(dialog);
    });
}

void tst_MessageService::addressIsNeverBroken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("the error report's line")
        << "It would be helpful if you could report this error to tolvane-maintainers@example.org\r"
        << "tolvane-maintainers@example.org";
    // Hyphens in the name and in the host: a rule that covered one side of the at sign alone would
    // fail here.
    QTest::newRow("hyphens on both sides of the at sign") << "write to a-b-c@mail-host.example.org please"
                                                          << "a-b-c@mail-host.example.org";
    // The character before the address is a converted line end, not a space, so the address has to
    // be recognised after either.
    QTest::newRow("address at the start of a line") << "x\rtolvane-bugs@example.org"
                                                    << "tolvane-bugs@example.org";
}

// Wherever the box wraps, it wraps at a line-break opportunity; none may lie
// inside the address, and the address still reads the same.
void tst_MessageService::addressIsNeverBroken()
{
    QFETCH(QString, text);
    QFETCH(QString, address);
    const QString shown = DialogText(text);
    const qsizetype at = shown.indexOf(QLatin1Char('@'));
    QVERIFY(at > 0);
    // Finds the last white space before the at sign. In "write to a-b-c@..." the at sign is at 14
    // and the space at 8, so the address starts at 9; with no space before it, -1 + 1 gives 0.
    const qsizetype start = shown.lastIndexOf(QRegularExpression(QStringLiteral("\\s")), at) + 1;
    // Cutting by the original length works only if each hyphen is replaced by exactly one
    // character and nothing is inserted.
    const QString shownAddress = shown.mid(start, address.size());
    // U+2011 is the non-breaking hyphen. Turning it back in a copy must give the typed address,
    // while shownAddress keeps it for the break search.
    QCOMPARE(QString(shownAddress).replace(QChar(0x2011), QLatin1Char('-')), address);
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, shownAddress);
    for (qsizetype position = breaks.toNextBoundary(); position != -1; position = breaks.toNextBoundary())
        QVERIFY2(position == shownAddress.size(), qPrintable(QStringLiteral("break at %1").arg(position)));
    // Outside addresses hyphens stay as typed.
    QCOMPARE(DialogText(QStringLiteral("a well-known\rfact")), QStringLiteral("a well-known\nfact"));
}

void tst_MessageService::dialogShowsEachLine()
{
    DialogMessageService messages;
    QString shownText;
    QString shownTitle;
    // Starts at a value other than the expected one, so a callback that never ran cannot pass
    // unnoticed.
    QMessageBox::Icon shownIcon = QMessageBox::NoIcon;
    whenDialogOpens([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        shownText = box->text();
        shownTitle = box->windowTitle();
        shownIcon = box->icon();
        // Comes last because the key closes the box and lets messageBox return.
        QTest::keyClick(box, Qt::Key_Return);
    });

    // A lone "\r" and the pair "\r\n" must each become a single "\n", without an empty line in
    // between, and the tags must stay in the text letter for letter.
    messages.messageBox("first line\rsecond line\r\nthird <b>line</b>", MessageIcon::Exclamation);

    QCOMPARE(shownText, QStringLiteral("first line\nsecond line\nthird <b>line</b>"));
    QCOMPARE(shownTitle, QStringLiteral("Tolvane"));
    QCOMPARE(shownIcon, QMessageBox::Warning);
}

void tst_MessageService::dialogButtons_data()
{
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("shownButtons");
    QTest::addColumn<QMessageBox::Icon>("shownIcon");
    QTest::addColumn<int>("key");   // 0: click Yes
    QTest::addColumn<MessageAnswer>("answer");

    // A column accepts only its declared type, and a bare QMessageBox::Ok is a single enumerator,
    // so the values are wrapped in the flag type.
    const auto okCancel = QMessageBox::StandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    const auto yesNo = QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No);
    QTest::newRow("OK: Enter") << MessageButtons::Ok << MessageIcon::None
                               << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoIcon
                               << int(Qt::Key_Return) << MessageAnswer::Ok;
    QTest::newRow("OK and Cancel: Enter is OK")
        << MessageButtons::OkCancel << MessageIcon::Critical << okCancel << QMessageBox::Critical
        << int(Qt::Key_Return) << MessageAnswer::Ok;
    QTest::newRow("OK and Cancel: Escape is Cancel")
        << MessageButtons::OkCancel << MessageIcon::Critical << okCancel << QMessageBox::Critical
        << int(Qt::Key_Escape) << MessageAnswer::Cancel;
    QTest::newRow("Yes and No: Enter is No")
        << MessageButtons::YesNo << MessageIcon::Question << yesNo << QMessageBox::Question
        << int(Qt::Key_Return) << MessageAnswer::No;
    // Enter answers No in this box, so Yes is reached through its button.
    QTest::newRow("Yes and No: clicking Yes") << MessageButtons::YesNo << MessageIcon::Question << yesNo
                                              << QMessageBox::Question << 0 << MessageAnswer::Yes;
}

void tst_MessageService::dialogButtons()
{
    QFETCH(MessageButtons, buttons);
    QFETCH(MessageIcon, icon);
    QFETCH(QMessageBox::StandardButtons, shownButtons);
    QFETCH(QMessageBox::Icon, shownIcon);
    QFETCH(int, key);
    QFETCH(MessageAnswer, answer);
    DialogMessageService messages;
    QMessageBox::StandardButtons buttonsSeen;
    QMessageBox::Icon iconSeen = QMessageBox::NoIcon;
    whenDialogOpens([&](QDialog* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        buttonsSeen = box->standardButtons();
        iconSeen = box->icon();
        // button() returns null for a button the box lacks, so a key of 0 belongs only in rows
        // with Yes and No.
        if (key == 0)
            box->button(QMessageBox::Yes)->click();
        else
            QTest::keyClick(box, Qt::Key(key));
    });

    QCOMPARE(messages.messageBox("Sure?", icon, buttons), answer);
    QCOMPARE(buttonsSeen, shownButtons);
    QCOMPARE(iconSeen, shownIcon);
}

void tst_MessageService::dialogInputBox_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Enter gives the text") << int(Qt::Key_Return) << "report.txt";
    // The same text is typed before Escape, and it must be dropped.
    QTest::newRow("Escape gives nothing") << int(Qt::Key_Escape) << "";
}

void tst_MessageService::dialogInputBox()
{
    QFETCH(int, key);
    QFETCH(QString, expected);
    DialogMessageService messages;
    QString shownTitle;
    QString shownPrompt;
    whenDialogOpens([&](QDialog* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        shownTitle = input->windowTitle();
        shownPrompt = input->labelText();
        auto* line = input->findChild<QLineEdit*>();
        QTest::keyClicks(line, "report.txt");
        // The line edit leaves Return and Escape unhandled, so they pass up to the dialog, which
        // accepts or rejects.
        QTest::keyClick(line, Qt::Key(key));
    });

    QCOMPARE(messages.inputBox("File name?\rIt is written over."), expected);
    QCOMPARE(shownTitle, QStringLiteral("Tolvane"));
    QCOMPARE(shownPrompt, QStringLiteral("File name?\nIt is written over."));
}

// Supplies the QApplication that the dialogs need. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_MessageService)
#include "tst_messageservice.moc"
