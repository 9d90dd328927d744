// Spin buttons bound to a text box: stepping, the range, and a box that stays
// free text.

#include "SpinButtons.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>
#include <QToolButton>

using namespace tolvane;

// Steps a SpinButtons bound to a QLineEdit and checks the text that is left in the box. The table
// test calls stepUp and stepDown directly, while the others go through mouse clicks and key
// presses. Limits are passed as step, minimum, maximum. The default locale is set once before all
// tests and put back after them, because the number texts depend on it.
class tst_SpinButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void step_data();
    void step();
    void arrowButtons();
    void arrowKeysInTheBox();
    void theBoxStaysFreeText();
    void aLowerMaximumHoldsFromTheNextClick();
};

void tst_SpinButtons::initTestCase()
{
    // In US English the comma groups thousands and the point marks decimals, which the rows
    // "1,000", "12.6" and "12.4" need on a machine with any other locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_SpinButtons::cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

// All rows follow one rule: read the text as a number, round it, add or take away the step, then
// hold the result within the range. Text that is no number counts as the minimum.
void tst_SpinButtons::step_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<bool>("up");
    QTest::addColumn<QString>("expected");

    // Hidden units: step 1 within 0..100.
    QTest::newRow("hidden up") << "5" << 1 << 0 << 100 << true << "6";
    QTest::newRow("hidden down") << "5" << 1 << 0 << 100 << false << "4";
    QTest::newRow("hidden held at the maximum") << "100" << 1 << 0 << 100 << true << "100";
    QTest::newRow("hidden held at the minimum") << "0" << 1 << 0 << 100 << false << "0";
    // Epochs: step 100 within 10..50,000.
    QTest::newRow("epochs up") << "1000" << 100 << 10 << 50000 << true << "1100";
    // 50 - 100 is -50, which is held at 10, so steps need not land on multiples of 100.
    QTest::newRow("epochs down to the minimum") << "50" << 100 << 10 << 50000 << false << "10";
    QTest::newRow("epochs up to the maximum") << "49950" << 100 << 10 << 50000 << true << "50000";
    QTest::newRow("epochs from the minimum") << "10" << 100 << 10 << 50000 << true << "110";
    // Printouts: step 10 within 10..10,000.
    QTest::newRow("printouts down") << "100" << 10 << 10 << 10000 << false << "90";
    // What the user may have typed.
    QTest::newRow("above the range, up") << "5000" << 1 << 0 << 100 << true << "100";
    // The step comes before the limit: 5000 - 1 is 4999, held at 100. Limiting first would give
    // 99.
    QTest::newRow("above the range, down") << "5000" << 1 << 0 << 100 << false << "100";
    QTest::newRow("below the range, down") << "-5" << 1 << 0 << 100 << false << "0";
    // 5 + 100 is 105, already inside the range; raising 5 to the minimum first would give 110.
    QTest::newRow("below the range, up far enough") << "5" << 100 << 10 << 50000 << true << "105";
    QTest::newRow("decimals round to the nearest") << "12.6" << 1 << 0 << 100 << true << "14";
    QTest::newRow("decimals round down") << "12.4" << 1 << 0 << 100 << false << "11";
    QTest::newRow("blanks around") << " 7 " << 1 << 0 << 100 << true << "8";
    QTest::newRow("thousands grouped") << "1,000" << 100 << 10 << 50000 << true << "1100";
    // 1e30 fits no int, yet a step down still ends at the maximum.
    QTest::newRow("huge") << "1e30" << 1 << 0 << 100 << false << "100";
    // The minimum 10 stands in for the letters and the step is then added, 10 + 100; the row below
    // gets 10 - 100, held at 10.
    QTest::newRow("letters count as the minimum, up") << "abc" << 100 << 10 << 50000 << true << "110";
    QTest::newRow("letters count as the minimum, down") << "abc" << 100 << 10 << 50000 << false << "10";
    QTest::newRow("empty counts as the minimum") << "" << 1 << 0 << 100 << true << "1";
}

void tst_SpinButtons::step()
{
    QFETCH(QString, text);
    QFETCH(int, step);
    QFETCH(int, minimum);
    QFETCH(int, maximum);
    QFETCH(bool, up);
    QFETCH(QString, expected);
    // The page owns the box and the buttons as their parent and deletes them when it goes out of
    // scope.
    QWidget page;
    auto* box = new QLineEdit(text, &page);
    auto* spin = new SpinButtons(box, {step, minimum, maximum}, &page);

    up ? spin->stepUp() : spin->stepDown();

    QCOMPARE(box->text(), expected);
}

void tst_SpinButtons::arrowButtons()
{
    QWidget page;
    auto* box = new QLineEdit(QStringLiteral("1000"), &page);
    auto* spin = new SpinButtons(box, {100, 10, 50000}, &page);
    // No layout places the buttons, so they get their preferred size here, to the right of the
    // page's left edge, and the arrows have an area to click.
    spin->setGeometry(100, 0, spin->sizeHint().width(), spin->sizeHint().height());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    // The arrows are found by object name, so renaming "Up" or "Down" breaks this lookup.
    QTest::mouseClick(spin->findChild<QToolButton*>("Up"), Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("1100"));
    QTest::mouseClick(spin->findChild<QToolButton*>("Down"), Qt::LeftButton);
    QTest::mouseClick(spin->findChild<QToolButton*>("Down"), Qt::LeftButton);
    QCOMPARE(box->text(), QStringLiteral("900"));
}

void tst_SpinButtons::arrowKeysInTheBox()
{
    QWidget page;
    auto* box = new QLineEdit(QStringLiteral("5"), &page);
    new SpinButtons(box, {1, 0, 100}, &page);

    // The key goes to the box, not to the buttons, so SpinButtons must act on keys its box
    // receives.
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->text(), QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Down);
    QCOMPARE(box->text(), QStringLiteral("6"));
}

void tst_SpinButtons::theBoxStaysFreeText()
{
    QWidget page;
    auto* box = new QLineEdit(&page);
    new SpinButtons(box, {1, 0, 100}, &page);

    // Typing is neither filtered nor corrected; the text is interpreted when a step is made.
    QTest::keyClicks(box, "12 units?");

    QCOMPARE(box->text(), QStringLiteral("12 units?"));
}

void tst_SpinButtons::aLowerMaximumHoldsFromTheNextClick()
{
    QWidget page;
    auto* box = new QLineEdit(QStringLiteral("5"), &page);
    auto* spin = new SpinButtons(box, {1, 1, 100}, &page);

    spin->setMaximum(5);

    QCOMPARE(box->text(), QStringLiteral("5"));
    // 5 + 1 is 6, above the new maximum, so the text stays at 5.
    spin->stepUp();
    QCOMPARE(box->text(), QStringLiteral("5"));
    QCOMPARE(spin->range().maximum, 5);
}

QTEST_MAIN(tst_SpinButtons)
#include "tst_spinbuttons.moc"
