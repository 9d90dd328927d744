// The one reader of numbers typed into boxes: the system's notation first,
// then C notation; blanks around the number ignored; nothing for text that is
// no finite number.

#include "BoxNumbers.h"

#include <QLocale>
#include <QTest>

#include <optional>

using namespace tolvane;

// Registers the type with the meta-object system, so that a test column and QFETCH can carry it.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<double>)

class tst_BoxNumbers : public QObject {
    Q_OBJECT

private slots:
    // Runs after each data row, also when a comparison has failed and left the test early, so a
    // German row cannot change how the next one is read.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void readLikeTheUserMeantThem_data();
    void readLikeTheUserMeantThem();
};

void tst_BoxNumbers::readLikeTheUserMeantThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale::Language>("system");
    QTest::addColumn<std::optional<double>>("expected");

    const auto c = QLocale::C;
    const auto german = QLocale::German;
    const std::optional<double> none;
    QTest::newRow("decimals") << "0.50" << c << std::optional(0.5);
    QTest::newRow("blanks around") << " 12 " << c << std::optional(12.0);
    QTest::newRow("plus sign") << "+3" << c << std::optional(3.0);
    QTest::newRow("minus sign") << "-0.25" << c << std::optional(-0.25);
    QTest::newRow("no leading zero") << ".5" << c << std::optional(0.5);
    QTest::newRow("exponent") << "1e3" << c << std::optional(1000.0);
    QTest::newRow("grouped thousands") << "1,000" << c << std::optional(1000.0);
    QTest::newRow("system comma") << "0,5" << german << std::optional(0.5);
    // In German the point groups thousands, and "0.5" is no valid grouping. The system's reading
    // fails and the C reading gives 0.5.
    QTest::newRow("C point on a comma system") << "0.5" << german << std::optional(0.5);
    // The same text as "grouped thousands" above, but the German reading succeeds with 1.0, so the
    // C reading that would give 1000 must not be used.
    QTest::newRow("comma is the decimal there") << "1,000" << german << std::optional(1.0);
    QTest::newRow("empty") << "" << c << none;
    QTest::newRow("blanks only") << "   " << c << none;
    QTest::newRow("letters") << "abc" << c << none;
    QTest::newRow("trailing letter") << "1.5x" << c << none;
    QTest::newRow("infinity") << "inf" << c << none;
    QTest::newRow("not a number") << "nan" << c << none;
    // The largest double is about 1.8e308, so this would only fit as infinity.
    QTest::newRow("overflow") << "1e999" << c << none;
    QTest::newRow("two signs") << "--1" << c << none;
    // A group needs three digits after the comma, so this is neither 15 nor 1.5.
    QTest::newRow("badly grouped") << "1,5" << c << none;
}

void tst_BoxNumbers::readLikeTheUserMeantThem()
{
    QFETCH(QString, text);
    QFETCH(QLocale::Language, system);
    QFETCH(std::optional<double>, expected);

    // The reader is given only the text; the row's notation reaches it through the process-wide
    // default locale, which therefore has to be set before the call.
    QLocale::setDefault(QLocale(system));
    QCOMPARE(numberInBox(text), expected);
}

QTEST_MAIN(tst_BoxNumbers)
#include "tst_boxnumbers.moc"
