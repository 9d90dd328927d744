// The small helpers pages share: indexed control names, the text display and
// the builders of named controls.

#include "ControlNames.h"
#include "PageControls.h"
#include "TextDisplay.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tolvane;

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table of rows for
// the slot it is named after. The pages are local widgets that are never shown, and they delete
// the controls built on them when the test returns.
class tst_Controls : public QObject {
    Q_OBJECT

private slots:
    void indexedName_data();
    void indexedName();
    void findsAControlOfAnIndexedGroup();
    void textDisplayPrintsLineByLine();
    void textDisplayClears();
    void textDisplayBackground();
    void buildersNameTheirControls();
    void enterPressesOnlyAnAnswerButton_data();
    void enterPressesOnlyAnAnswerButton();
};

void tst_Controls::indexedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    QTest::newRow("option") << "OptionDelta" << 0 << "OptionDelta(0)";
    QTest::newRow("status box") << "Picture1" << 5 << "Picture1(5)";
    QTest::newRow("two digits") << "Label8" << 12 << "Label8(12)";
}

void tst_Controls::indexedName()
{
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(QString, expected);

    // The qualification is needed: inside this class the plain name finds the test slot, which
    // hides the function under test.
    QCOMPARE(tolvane::indexedName(name, index), expected);
}

void tst_Controls::findsAControlOfAnIndexedGroup()
{
    QWidget page;
    auto* frame = new QWidget(&page);
    QLabel* labels[3];
    // The labels sit in a frame and not directly on the page, so the lookups below succeed only if
    // the search goes down through nested widgets.
    for (int index = 0; index < 3; ++index) labels[index] = named(new QLabel(frame), "Label8", index);

    QCOMPARE(findControl<QLabel>(&page, "Label8", 2), labels[2]);
    // The written-out name finds the same control as the name with a separate index.
    QCOMPARE(findControl<QLabel>(&page, "Label8(0)"), labels[0]);
    QCOMPARE(findControl<QLabel>(&page, "Label8", 3), nullptr);
    QCOMPARE(findControl<TextDisplay>(&page, "Label8", 1), nullptr);   // wrong kind
}

void tst_Controls::textDisplayPrintsLineByLine()
{
    TextDisplay display;

    // A null string still counts as a printed line and comes back as an empty one.
    display.printLine(QString());
    display.printLine("Epochs: 100");
    display.printLine("");

    QCOMPARE(display.lines(), (QStringList{"", "Epochs: 100", ""}));
    // Line breaks stand between lines and not after each: three lines, the first and last empty,
    // give two breaks.
    QCOMPARE(display.text(), QStringLiteral("\nEpochs: 100\n"));
    QCOMPARE(display.findChild<QLabel*>()->text(), display.text());
}

void tst_Controls::textDisplayClears()
{
    TextDisplay display;
    display.printLine("Total SSE: 1.00");

    display.clear();
    display.printLine("Total SSE: 0.50");

    // An empty line left over from before the clear would show up as a leading line break.
    QCOMPARE(display.text(), QStringLiteral("Total SSE: 0.50"));
    QCOMPARE(display.findChild<QLabel*>()->text(), display.text());
}

void tst_Controls::textDisplayBackground()
{
    TextDisplay display;

    display.setBackground(Qt::green);

    QCOMPARE(display.background(), QColor(Qt::green));
    // A child widget paints its palette's background only with this flag on; a stored colour alone
    // would not be seen.
    QVERIFY(display.autoFillBackground());
}

void tst_Controls::buildersNameTheirControls()
{
    QWidget page;
    QLabel* label = makeLabel(&page, "Label2", "a caption long enough to wrap");
    QLabel* heading = makeHeading(&page, "Label1", "Title");

    QCOMPARE(findControl<QLabel>(&page, "Label2"), label);
    QCOMPARE(findControl<QLabel>(&page, "Label1"), heading);
    QVERIFY(label->wordWrap());
    QCOMPARE(label->textFormat(), Qt::PlainText);   // a caption is never read as markup
    QVERIFY(heading->font().bold());
}

// Enter in a number box must not press a page's buttons; a page that only asks
// a question lets Enter press the button that has the focus.
void tst_Controls::enterPressesOnlyAnAnswerButton_data()
{
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("clicks");

    QTest::newRow("button") << false << 0;
    QTest::newRow("answer button") << true << 1;
}

void tst_Controls::enterPressesOnlyAnAnswerButton()
{
    QFETCH(bool, answer);
    QFETCH(int, clicks);
    QWidget page;
    // Both buttons get the same name and caption, so a difference in clicks can only come from the
    // builder used.
    QPushButton* button = answer ? makeAnswerButton(&page, "Yes", "Yes") : makeButton(&page, "Yes", "Yes");
    QSignalSpy clicked(button, &QPushButton::clicked);

    // The key event is sent straight to the button, which stands in for a button that has the
    // focus.
    QTest::keyClick(button, Qt::Key_Return);

    QCOMPARE(clicked.count(), clicks);
    QCOMPARE(findControl<QPushButton>(&page, "Yes"), button);
}

// The macro supplies main. The generated file included after it holds the meta-object code of the
// class, which is needed here because the class is declared in a source file and not in a header.
QTEST_MAIN(tst_Controls)
#include "tst_controls.moc"
