// The probe page: blocks newest first, the refusal of a pattern number that
// is not one, clearing, and the printout as it reaches a PDF page.

#include "AnalysisWorld.h"
#include "ProbeNetwork.h"
#include "SpinButtons.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

using namespace tolvane;
using namespace pagetest;
using namespace analysistest;

// Every test works on a probe page that init() has just opened on the XOR network. Patterns go in
// through the page's own box and buttons, mostly by way of probe(), and results come back by three
// roads: resultsText(), the messages the world has recorded, and the PDF files and steps kept by
// the print service. QtTest runs init() and cleanup() around each test function and each data row,
// so text, messages and printouts do not carry over.
class tst_ProbeNetwork : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageCarriesItsControls();
    void newestBlockIsOnTop();
    void refusesTextThatIsNoPatternNumber_data();
    void refusesTextThatIsNoPatternNumber();
    void clearEmptiesTheWindow();
    void printoutHasTitleThenText();
    void printingAnEmptyWindowPrintsTheTitle();
    void keyboardAlonePresentsAPattern();
    void failedPrintIsReportedAndThePageGoesOn();

private:
    // Looks the page up on each call instead of keeping a pointer, because
    // failedPrintIsReportedAndThePageGoesOn() unloads the page and opens another one halfway
    // through.
    ProbeNetwork* probePage();
    void probe(const QString& pattern);

    std::unique_ptr<PageWorld> world_;
    // The world's routes are given this object by reference. cleanup() drops the world and leaves
    // the service standing until the next init() replaces it, so the service outlasts the world
    // that uses it.
    std::unique_ptr<KeptPrintService> printing_;
};

void tst_ProbeNetwork::init()
{
    // The expected texts have a decimal point, as in "+.50". With the C locale as default, the
    // machine's own settings cannot turn it into a comma.
    QLocale::setDefault(QLocale::c());
    world_ = std::make_unique<PageWorld>();
    printing_ = std::make_unique<KeptPrintService>();
    world_->routes.usePrintService(*printing_);
    // The network is filled before the page opens: pageCarriesItsControls() expects the spin range
    // to end at 4, the number of XOR patterns, straight after init().
    setUpXorNetwork(*world_->state);
    world_->routes.openAnalysis(AnalysisItem::Probe);
}

void tst_ProbeNetwork::cleanup()
{
    // The page is ended and destroyed first; the world, which holds the navigator and the network
    // state, goes last.
    world_->navigator.endProgram();
    destroyUnloadedPages();
    world_.reset();
}

ProbeNetwork* tst_ProbeNetwork::probePage() { return world_->navigator.loadedPage<ProbeNetwork>(); }

void tst_ProbeNetwork::probe(const QString& pattern)
{
    // setText() replaces what the box holds and is not subject to a validator, so texts such as
    // "two" or an empty one reach the Ok button as they are.
    probePage()->findChild<QLineEdit*>(QStringLiteral("PatternBox"))->setText(pattern);
    QTest::mouseClick(probePage()->findChild<QPushButton*>(QStringLiteral("PatternOK")), Qt::LeftButton);
}

void tst_ProbeNetwork::pageCarriesItsControls()
{
    ProbeNetwork* page = probePage();
    QVERIFY(page != nullptr);
    QCOMPARE(page->windowTitle(),
             QStringLiteral("Perceptron Program -- Probe Responses To Selected Patterns"));
    QCOMPARE(page->findChild<QLineEdit*>(QStringLiteral("PatternBox"))->text(), QStringLiteral("1"));
    QCOMPARE(page->findChild<SpinButtons*>(QStringLiteral("PatternUpDown"))->range().maximum, 4);
    auto* results = page->findChild<QPlainTextEdit*>(QStringLiteral("ResultsText"));
    QVERIFY(results->toPlainText().isEmpty());
    // Only the start of the family name counts, so "Courier New" passes as well as "Courier".
    QVERIFY(results->font().family().startsWith(QStringLiteral("Courier")));
    const QList<QPair<QString, QString>> buttons{
        {QStringLiteral("PatternOK"), QStringLiteral("Ok")},
        {QStringLiteral("PrintResults"), QStringLiteral("Print The Text In The Window")},
        {QStringLiteral("ClearText"), QStringLiteral("Clear The Text In The Window")},
        {QStringLiteral("Command2"), QStringLiteral("Close Form")}};
    for (const auto& [name, caption] : buttons)
        QCOMPARE(page->findChild<QPushButton*>(name)->text(), caption);
}

void tst_ProbeNetwork::newestBlockIsOnTop()
{
    // Pattern 2 is probed before pattern 1, so a page that appended its blocks would show block 2
    // first and fail the comparison below.
    probe(QStringLiteral("2"));
    probe(QStringLiteral("1"));
    // Every weight zero: every activity 0.5.
    const QString block1 =
        QStringLiteral("Pattern: 1\t+.00\t+.00\t\r\n---------------\r\n"
                       "Response (A):\t+.50\t\r\nDesired  (D):\t+.00\t\r\nError  (D-A):\t-.50\t\r\n"
                       "=============================================\r\n");
    // Pattern 2 has the inputs 0 and 1 and the target 1, so D-A is 1 - 0.5 = +.50, where pattern 1
    // gives 0 - 0.5 = -.50. The number format writes the sign even for zero and drops a zero
    // before the point, but keeps the 1 of "+1.00".
    const QString block2 =
        QStringLiteral("Pattern: 2\t+.00\t+1.00\t\r\n---------------\r\n"
                       "Response (A):\t+.50\t\r\nDesired  (D):\t+1.00\t\r\nError  (D-A):\t+.50\t\r\n"
                       "=============================================\r\n");
    QCOMPARE(probePage()->resultsText(), block1 + block2);
    QString shown = block1 + block2;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QString inWindow = probePage()->findChild<QPlainTextEdit*>(QStringLiteral("ResultsText"))->toPlainText();
    // resultsText() has "\r\n" line ends, while a QPlainTextEdit hands its lines back with "\n".
    // Both sides are brought to "\n" before they are compared.
    QCOMPARE(inWindow.remove(QLatin1Char('\r')), shown);
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_ProbeNetwork::refusesTextThatIsNoPatternNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << QStringLiteral("0");
    // 0 and 5 lie directly outside the valid range of 1 to 4, so a limit that is off by one shows
    // up here.
    QTest::newRow("past the last pattern") << QStringLiteral("5");
    QTest::newRow("negative") << QStringLiteral("-1");
    // Cut to a whole number this would be pattern 1, which exists; it has to be refused, not
    // rounded.
    QTest::newRow("not whole") << QStringLiteral("1.5");
    QTest::newRow("letters") << QStringLiteral("two");
    QTest::newRow("empty") << QString();
    // 65537 is 65536 + 1, so a conversion that kept only the low 16 bits would take it for pattern
    // 1.
    QTest::newRow("beyond 16 bits") << QStringLiteral("65537");
}

void tst_ProbeNetwork::refusesTextThatIsNoPatternNumber()
{
    QFETCH(QString, typed);
    // A forward pass would set the output's target; it must not run.
    world_->state->OutputUnits[1].Target = -7;
    probe(typed);
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("1 to 4")));
    // The XOR targets are 0 and 1, so a target that is still -7 proves that no pattern was
    // presented.
    QCOMPARE(world_->state->OutputUnits[1].Target, -7.0);
    QVERIFY(probePage()->resultsText().isEmpty());
}

void tst_ProbeNetwork::clearEmptiesTheWindow()
{
    probe(QStringLiteral("3"));
    // Without this check the test would also pass if the probe had written nothing.
    QVERIFY(!probePage()->resultsText().isEmpty());
    QTest::mouseClick(probePage()->findChild<QPushButton*>(QStringLiteral("ClearText")), Qt::LeftButton);
    QVERIFY(probePage()->resultsText().isEmpty());
    QVERIFY(probePage()->findChild<QPlainTextEdit*>(QStringLiteral("ResultsText"))->toPlainText().isEmpty());
}

// The lines pdftotext finds, without the blanks its layout adds at the ends.
static QStringList printedLines(const QString& file)
{
    // Empty lines between printed ones stay in the list and only those at the end are dropped;
    // callers that want none remove them with removeAll(QString()).
    QStringList lines;
    for (const QString& line : pdfText(file).split(QLatin1Char('\n'))) lines.append(line.trimmed());
    while (!lines.isEmpty() && lines.last().remove(QLatin1Char('\f')).isEmpty()) lines.removeLast();
    return lines;
}

void tst_ProbeNetwork::printoutHasTitleThenText()
{
    probe(QStringLiteral("2"));
    probe(QStringLiteral("1"));
    QTest::mouseClick(probePage()->findChild<QPushButton*>(QStringLiteral("PrintResults")), Qt::LeftButton);
    QCOMPARE(printing_->files().size(), 1);
    const QStringList lines = printedLines(printing_->files().first());
    const QRegularExpression gaps(QStringLiteral("\\s+"));
    QStringList words;
    // The tabs come out of the PDF as gaps of varying width. Each run of blanks becomes one, so
    // the two blanks in "Desired  (D):" shrink to one in the expected list too.
    for (const QString& line : lines) words.append(QString(line).replace(gaps, QStringLiteral(" ")));
    // pdftotext leaves out the empty lines before the first text and after the
    // title: the word positions below show them.
    const QStringList expected{QStringLiteral("Results Of Testing Distributed Memory On xor.net"),
                               QStringLiteral("Pattern: 1 +.00 +.00"),
                               QStringLiteral("---------------"),
                               QStringLiteral("Response (A): +.50"),
                               QStringLiteral("Desired (D): +.00"),
                               QStringLiteral("Error (D-A): -.50"),
                               QStringLiteral("============================================="),
                               QStringLiteral("Pattern: 2 +.00 +1.00"),
                               QStringLiteral("---------------"),
                               QStringLiteral("Response (A): +.50"),
                               QStringLiteral("Desired (D): +1.00"),
                               QStringLiteral("Error (D-A): +.50"),
                               QStringLiteral("=============================================")};
    // A null QString equals an empty one, so this takes out every empty line.
    words.removeAll(QString());
    QCOMPARE(words, expected);

    // One empty line between the title and the text: the title sits two body
    // lines above the first block.
    const std::vector<PdfWord> boxes = pdfWords(printing_->files().first());
    QVERIFY(boxes.size() > 3);
    QCOMPARE(boxes.at(0).text, QStringLiteral("Results"));
    const auto first = std::find_if(boxes.begin(), boxes.end(),
                                    [](const PdfWord& w) { return w.text == QStringLiteral("Pattern:"); });
    // The search starts at the first "Pattern:", so it finds the dashes on the line right below.
    // If there is no "Pattern:", it starts and ends at end(), and the check that follows stops the
    // test before either iterator is read.
    const auto rule = std::find_if(first, boxes.end(),
                                   [](const PdfWord& w) { return w.text.startsWith(QLatin1Char('-')); });
    QVERIFY(first != boxes.end() && rule != boxes.end());
    const double bodyLine = rule->yMin - first->yMin;
    const double titleToText = first->yMin - boxes.at(0).yMin;
    // Two line heights are expected, with some tolerance. For a body line of 12 points, 20.4 to 30
    // passes: 24 fits, while 12 (no empty line) and 36 (two of them) fail.
    QVERIFY2(titleToText > 1.7 * bodyLine && titleToText < 2.5 * bodyLine,
             qPrintable(QStringLiteral("%1 %2").arg(titleToText).arg(bodyLine)));

    // The title is bold Courier 10, the text after it is not bold.
    const Printout& printout = printing_->printouts().front();
    const auto& steps = printout.steps();
    // Steps are found by position: 1 sets the title's font, 3 that of the text. The kind is
    // checked first, so a shifted sequence fails here and not on a font that means nothing.
    QCOMPARE(steps.at(1).kind, Printout::StepKind::Font);
    QVERIFY(steps.at(1).font.family().startsWith(QStringLiteral("Courier")));
    QCOMPARE(steps.at(1).font.pointSize(), 10);
    QVERIFY(steps.at(1).font.bold());
    QCOMPARE(steps.at(3).kind, Printout::StepKind::Font);
    QVERIFY(!steps.at(3).font.bold());
}

void tst_ProbeNetwork::printingAnEmptyWindowPrintsTheTitle()
{
    QTest::mouseClick(probePage()->findChild<QPushButton*>(QStringLiteral("PrintResults")), Qt::LeftButton);
    QCOMPARE(printing_->files().size(), 1);
    QStringList lines = printedLines(printing_->files().first());
    lines.removeAll(QString());
    QCOMPARE(lines, QStringList{QStringLiteral("Results Of Testing Distributed Memory On xor.net")});
    // An empty line above the title: it starts a line's height below the top
    // of the printable area, where the first line would start.
    const std::vector<PdfWord> boxes = pdfWords(printing_->files().first());
    QVERIFY(!boxes.empty());
    // This printer prints nothing; it only supplies the default page layout, whose printable area
    // is asked for in points to match the word boxes.
    QPrinter printer(QPrinter::HighResolution);
    const double top = printer.pageLayout().paintRect(QPageLayout::Point).top();
    const double titleHeight = boxes.front().yMax - boxes.front().yMin;
    // If the title is 11 points high and the area starts at 12, an empty line puts the title near
    // 23, and 11 > 5.5 holds. Without that line the difference would be about 0.
    QVERIFY2(boxes.front().yMin - top > 0.5 * titleHeight,
             qPrintable(QStringLiteral("%1 %2 %3").arg(boxes.front().yMin).arg(top).arg(titleHeight)));
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_ProbeNetwork::keyboardAlonePresentsAPattern()
{
    auto* box = probePage()->findChild<QLineEdit*>(QStringLiteral("PatternBox"));
    box->setFocus();
    // With the old "1" selected, the typed 3 replaces it instead of joining it. Up then raises 3
    // to 4, and Return presents that pattern without a click on Ok.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("3"));
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Return);
    QVERIFY(probePage()->resultsText().startsWith(QStringLiteral("Pattern: 4\t")));
}

void tst_ProbeNetwork::failedPrintIsReportedAndThePageGoesOn()
{
    // A PDF in a folder that does not exist cannot be written.
    PdfPrintService nowhere(QStringLiteral("/nonexistent/folder"));
    world_->routes.usePrintService(nowhere);
    // The page from init() was opened with the other print service, so it is closed and a new one
    // opened after the switch.
    probePage()->unload();
    destroyUnloadedPages();
    world_->routes.openAnalysis(AnalysisItem::Probe);
    // The window is still empty, but an empty window prints its title, so this click does try to
    // write a PDF.
    QTest::mouseClick(probePage()->findChild<QPushButton*>(QStringLiteral("PrintResults")), Qt::LeftButton);
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.startsWith(QStringLiteral("Nothing was printed.")));
    QCOMPARE(world_->messages.messages().first().icon, MessageIcon::Exclamation);
    QVERIFY(nowhere.files().isEmpty());
    probe(QStringLiteral("1"));
    QVERIFY(probePage()->resultsText().startsWith(QStringLiteral("Pattern: 1\t")));
}

// QTEST_MAIN supplies the main() that runs the private slots. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(tst_ProbeNetwork)
#include "tst_probenetwork.moc"
