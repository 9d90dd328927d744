// The jittered density plot page: what reaches its drawing surface (recorded
// behind the same interface), the refusals, and the retained picture.

#include "AnalysisWorld.h"
#include "FileSizeLimit.h"
#include "JitterCanvas.h"
#include "JitterPlot.h"
#include "SpinButtons.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace tolvane;
using namespace pagetest;
using namespace analysistest;

// Drives the page as a user would and reads back what it did. For every test and data row, init()
// builds a new world, replaces the hidden activities with known values and opens the page, and
// cleanup() takes it all down. The tests fill boxes and click buttons found by object name, then
// check the canvas's recorded drawing operations, its band marks, the band list, the messages and
// the written files. Messages and drawing operations accumulate within one test, so the expected
// counts depend on the order of the clicks.
class tst_JitterPlot : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pageCarriesItsControls();
    void okDrawsOneDotPerPatternAtItsActivity();
    void endActivitiesFallOnTheEndTicks();
    void darkenAddsTwentyFiveDotsPerPattern();
    void darkenTakesTheUnitInTheBoxUnderTheOldTitle();
    void darkenBeforeTheFirstPlotIsRefused();
    // Qt Test calls a slot ending in _data first, then runs the slot of the same name once for
    // each row it added, with init() and cleanup() around each run.
    void refusesTextThatIsNoHiddenUnit_data();
    void refusesTextThatIsNoHiddenUnit();
    void noHiddenUnitsNothingToPlot();
    void pictureSurvivesResizing();
    void findBandsMarksAndListsTheBandsOfThePlottedUnit();
    void emptyGapBoxSplitsAtATenthOfTheSpread();
    void bandsAreCopiedAndSavedAsCsv();
    void refusedBandsLoseNothing_data();
    void refusedBandsLoseNothing();
    void newPlotTakesTheBandsAway();
    void plotIsSavedAsPicture_data();
    void plotIsSavedAsPicture();
    void pictureNameWithAnotherExtensionIsRefused();
    void aFullDiskKeepsTheEarlierFile_data();
    void aFullDiskKeepsTheEarlierFile();

private:
    // Looked up anew at each call, not kept, because noHiddenUnitsNothingToPlot() closes the first
    // page and opens another.
    JitterPlot* page() { return world_->navigator.loadedPage<JitterPlot>(); }
    JitterCanvas* canvas() { return page()->findChild<JitterCanvas*>(QStringLiteral("MyJitter")); }
    void press(const QString& name)
    {
        QTest::mouseClick(page()->findChild<QPushButton*>(name), Qt::LeftButton);
    }
    // Only fills the box. The page acts on the text at the next press of "PatternOK" or "Darken".
    void chooseUnit(const QString& text)
    {
        page()->findChild<QLineEdit*>(QStringLiteral("UnitBox"))->setText(text);
    }
    // The text counts at the next press of "FindBands"; an empty box asks for the page's own gap
    // width.
    void chooseGap(const QString& text)
    {
        page()->findChild<QLineEdit*>(QStringLiteral("BandGapBox"))->setText(text);
    }
    // Columns are band, from, to and pattern (0 to 3), then the inputs and the desired outputs:
    // for this network 4 and 5 are inputs and 6 is the output.
    QTableWidget* bandList() { return page()->findChild<QTableWidget*>(QStringLiteral("BandList")); }
    // The list's cells, row by row, as "band pattern" pairs.
    QStringList bandsAndPatterns();
    // Plots unit 2 (0, 1, 0.25, 0.75) and finds its bands split at gaps wider than `gap`.
    void findBandsOfUnit2(const QString& gap);
    // Dots in the order they were drawn. Each pass goes through the patterns in order, so index 0
    // is pattern 1 of the first pass and index 4 is pattern 1 of the first darkening pass.
    std::vector<DrawingOp> points();

    std::unique_ptr<PageWorld> world_;
};

// The page is opened straight through the routes, not from the post-training page, because that
// page measures the network and would replace the activities written here.
void tst_JitterPlot::init()
{
    world_ = std::make_unique<PageWorld>();
    setUpXorNetwork(*world_->state);
    // Unit 1 at 0.5 for every pattern; unit 2 at 0, 1, 0.25, 0.75.
    const double unit2[] = {0, 1, 0.25, 0.75};
    // Patterns and units count from 1 in the state but the array counts from 0, so pattern 3 gets
    // unit2[2], 0.25.
    for (int p = 1; p <= 4; ++p) {
        world_->state->HiddenResponses(p, 1) = 0.5;
        world_->state->HiddenResponses(p, 2) = unit2[p - 1];
    }
    world_->routes.openAnalysis(AnalysisItem::JitterPlots);
}

void tst_JitterPlot::cleanup()
{
    // The pages work on the world's state and navigator, so they are unloaded and destroyed while
    // the world still exists; resetting it first would leave them with dangling references.
    world_->navigator.endProgram();
    destroyUnloadedPages();
    world_.reset();
}

std::vector<DrawingOp> tst_JitterPlot::points()
{
    std::vector<DrawingOp> found;
    for (const DrawingOp& op : canvas()->ops())
        if (op.kind == DrawingOp::Kind::Point) found.push_back(op);
    return found;
}

void tst_JitterPlot::pageCarriesItsControls()
{
    QCOMPARE(page()->windowTitle(),
             QStringLiteral("Create Jittered Density Plots For Selected Hidden Units"));
    QCOMPARE(page()->findChild<QLineEdit*>(QStringLiteral("UnitBox"))->text(), QStringLiteral("1"));
    // The spin buttons stop at the network's number of hidden units, here 2.
    QCOMPARE(page()->findChild<SpinButtons*>(QStringLiteral("UnitUpDown"))->range().maximum, 2);
    // The canvas stays hidden until a first plot is drawn; the note about missing hidden units is
    // hidden because there are two.
    QVERIFY(!canvas()->isVisible());
    QCOMPARE(canvas()->font().family(), QStringLiteral("Arial"));
    QCOMPARE(canvas()->font().pointSizeF(), 14.25);
    QVERIFY(canvas()->font().bold());
    QCOMPARE(page()->findChild<QPushButton*>(QStringLiteral("Darken"))->text(),
             QStringLiteral("Artificially Darken The Bands Using Repeated Plotting"));
    QVERIFY(!page()->findChild<QLabel*>(QStringLiteral("NoHiddenNote"))->isVisible());
}

void tst_JitterPlot::okDrawsOneDotPerPatternAtItsActivity()
{
    press(QStringLiteral("PatternOK"));
    QVERIFY(canvas()->isVisible());
    const std::vector<DrawingOp>& ops = canvas()->ops();
    QCOMPARE(ops.at(0).kind, DrawingOp::Kind::TopLeft);
    // The logical origin is not the corner: the left edge is x = -250 and the top is y = -500. The
    // pixel calculations in later tests add 250 and 500 for this reason.
    QCOMPARE(ops.at(0).x1, -250.0);
    QCOMPARE(ops.at(0).y1, -500.0);
    QCOMPARE(ops.at(1).kind, DrawingOp::Kind::Clear);
    // The title is the first text drawn, so any text drawn after it does not matter here.
    const auto title = std::find_if(ops.begin(), ops.end(),
                                    [](const DrawingOp& op) { return op.kind == DrawingOp::Kind::Text; });
    QCOMPARE(QString::fromStdString(title->text),
             QStringLiteral("Jittered Density Plot Of Hidden Unit 1 Activities"));
    const std::vector<DrawingOp> dots = points();
    QCOMPARE(dots.size(), 4u);
    for (const DrawingOp& dot : dots) {
        // The activity sets x on a scale of 0 to 1000, so 0.5 falls at 500 for all four patterns.
        // The jitter is in y alone, which is why y is only checked to be a whole number from 0 to
        // 1000.
        QCOMPARE(dot.x1, 500.0);
        QVERIFY(dot.y1 >= 0 && dot.y1 <= 1000 && dot.y1 == std::floor(dot.y1));
    }
}

void tst_JitterPlot::endActivitiesFallOnTheEndTicks()
{
    chooseUnit(QStringLiteral("2"));
    press(QStringLiteral("PatternOK"));
    const std::vector<DrawingOp> dots = points();
    QCOMPARE(dots.size(), 4u);
    // Dots 0 and 1 are patterns 1 and 2, whose activities 0 and 1 must land exactly on the ends of
    // the scale.
    QCOMPARE(dots.at(0).x1, 0.0);      // the first tick
    QCOMPARE(dots.at(1).x1, 1000.0);   // the last tick
    std::vector<double> ticks;
    // Lines starting at y = -51 are taken as the ticks; other lines are passed over. The
    // comparison below also fixes their order, left to right.
    for (const DrawingOp& op : canvas()->ops())
        if (op.kind == DrawingOp::Kind::Line && op.y1 == -51) ticks.push_back(op.x1);
    QCOMPARE(ticks, (std::vector<double>{0, 250, 500, 750, 1000}));
}

void tst_JitterPlot::darkenAddsTwentyFiveDotsPerPattern()
{
    press(QStringLiteral("PatternOK"));
    press(QStringLiteral("Darken"));
    press(QStringLiteral("Darken"));
    // Four dots from the plot, then two presses of 25 passes over 4 patterns: 4 + 200 = 204.
    QCOMPARE(points().size(), 4u + 50 * 4);
    press(QStringLiteral("PatternOK"));
    // A new plot starts the recording over, so the 200 darkening dots are gone.
    QCOMPARE(points().size(), 4u);
}

void tst_JitterPlot::darkenTakesTheUnitInTheBoxUnderTheOldTitle()
{
    press(QStringLiteral("PatternOK"));
    chooseUnit(QStringLiteral("2"));
    // Darkening reads the box at the time of the press, not the unit that was plotted, and adds
    // dots without clearing or drawing a title. The picture then mixes units 1 and 2 under unit
    // 1's title.
    press(QStringLiteral("Darken"));
    const std::vector<DrawingOp> dots = points();
    QCOMPARE(dots.size(), 4u + 25 * 4);
    // The first four dots are unit 1's and are skipped. From there x repeats every four dots: i =
    // 5 gives index 1, pattern 2 at 1000, and i = 8 wraps to index 0, pattern 1 at 0.
    for (std::size_t i = 4; i < dots.size(); ++i)
        QCOMPARE(dots[i].x1, (std::vector<double>{0, 1000, 250, 750})[(i - 4) % 4]);
    int titles = 0;
    for (const DrawingOp& op : canvas()->ops())
        if (op.kind == DrawingOp::Kind::Text && op.text.starts_with("Jittered")) {
            ++titles;
            QCOMPARE(QString::fromStdString(op.text),
                     QStringLiteral("Jittered Density Plot Of Hidden Unit 1 Activities"));
        }
    // Exactly one title shows that darkening neither replaced the first nor drew a second.
    QCOMPARE(titles, 1);
}

void tst_JitterPlot::darkenBeforeTheFirstPlotIsRefused()
{
    press(QStringLiteral("Darken"));
    // The refusal must also leave the canvas hidden and without a dot, so there is no picture
    // lacking title and ticks.
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(points().empty());
    QVERIFY(!canvas()->isVisible());
}

void tst_JitterPlot::refusesTextThatIsNoHiddenUnit_data()
{
    // With two hidden units only "1" and "2" are valid. The rows sit just outside both ends, and
    // "1.5" must be refused, not cut down to 1.
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("past the last unit") << QStringLiteral("3");
    QTest::newRow("not whole") << QStringLiteral("1.5");
    QTest::newRow("letters") << QStringLiteral("one");
    QTest::newRow("empty") << QString();
}

void tst_JitterPlot::refusesTextThatIsNoHiddenUnit()
{
    QFETCH(QString, typed);
    chooseUnit(typed);
    press(QStringLiteral("PatternOK"));
    QCOMPARE(world_->messages.messages().size(), 1);
    // The message names the range that would be accepted.
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("1 to 2")));
    QVERIFY(canvas()->ops().empty());
    // Nor does "Darken" draw with it once a plot is there.
    chooseUnit(QStringLiteral("1"));
    press(QStringLiteral("PatternOK"));
    chooseUnit(typed);
    press(QStringLiteral("Darken"));
    // Had the refused text been drawn with, there would be 4 + 100 dots.
    QCOMPARE(points().size(), 4u);
}

void tst_JitterPlot::noHiddenUnitsNothingToPlot()
{
    // The page from init() was opened for two hidden units, so it is closed and destroyed before
    // the count changes and a new one is opened over the changed state.
    page()->unload();
    destroyUnloadedPages();
    world_->state->NumHidden = 0;
    world_->routes.openAnalysis(AnalysisItem::JitterPlots);
    QVERIFY(page()->findChild<QLabel*>(QStringLiteral("NoHiddenNote"))->isVisible());
    press(QStringLiteral("PatternOK"));
    QCOMPARE(world_->messages.messages().size(), 1);
    // Without hidden units there is no range to offer, so the refusal has its own wording.
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("no hidden unit to plot")));
    QVERIFY(canvas()->ops().empty());
}

// Black pixels in the picture's column band where x = 500 falls.
static int darkPixelsNearMiddle(const QImage& image)
{
    // x = 500 lies 750 logical units from the left edge at -250. Scaling by the image's own width
    // makes this work at any size; three pixels to each side absorb the rounding and the dot's
    // width.
    const int middle = static_cast<int>((500 + 250) / JitterCanvas::LogicalWidth * image.width());
    int dark = 0;
    // Only the lower two thirds are counted, so dark pixels higher up cannot make the count
    // positive.
    for (int y = image.height() / 3; y < image.height(); ++y)
        for (int x = middle - 3; x <= middle + 3; ++x)
            if (qGray(image.pixel(x, y)) < 64) ++dark;
    return dark;
}

void tst_JitterPlot::pictureSurvivesResizing()
{
    press(QStringLiteral("PatternOK"));
    // Puts 104 dots in the column at x = 500, so the count does not hang on a few scattered ones.
    press(QStringLiteral("Darken"));
    QVERIFY(darkPixelsNearMiddle(canvas()->image()) > 0);
    QVERIFY(resizePage(page(), page()->size() + QSize(200, 150)));
    // Lets pending resize and paint events run. No button is pressed after resizing, so dots found
    // below come from the picture the canvas kept.
    QCoreApplication::processEvents();
    const QImage redrawn = canvas()->grab().toImage();
    // The grabbed image is in device pixels, hence the ratio, which is not 1 on a scaled display.
    QCOMPARE(redrawn.size(), canvas()->size() * canvas()->devicePixelRatioF());
    QVERIFY(darkPixelsNearMiddle(redrawn) > 0);
}

QStringList tst_JitterPlot::bandsAndPatterns()
{
    QStringList pairs;
    for (int r = 0; r < bandList()->rowCount(); ++r)
        pairs << bandList()->item(r, 0)->text() + QLatin1Char(' ') + bandList()->item(r, 3)->text();
    return pairs;
}

void tst_JitterPlot::findBandsOfUnit2(const QString& gap)
{
    chooseUnit(QStringLiteral("2"));
    // The plot has to come before "FindBands", which is refused without one and works on the
    // plotted unit.
    press(QStringLiteral("PatternOK"));
    chooseGap(gap);
    press(QStringLiteral("FindBands"));
}

// Unit 2 sorted: 0 (p1), 0.25 (p3), 0.75 (p4), 1 (p2). With gaps wider than
// 0.25 only 0.25..0.75 splits: bands 0..0.25 {1, 3} and 0.75..1 {2, 4}.
void tst_JitterPlot::findBandsMarksAndListsTheBandsOfThePlottedUnit()
{
    QCOMPARE(page()->findChild<QPushButton*>(QStringLiteral("FindBands"))->text(),
             QStringLiteral("Find Bands"));
    QVERIFY(!page()->findChild<QWidget*>(QStringLiteral("BandPanel"))->isVisible());
    // The sorted gaps are 0.25, 0.5 and 0.25. These values are exact in binary, so two gaps equal
    // the limit exactly and the test settles that an equal gap does not split.
    findBandsOfUnit2(QStringLiteral("0.25"));
    QVERIFY(world_->messages.messages().isEmpty());
    QVERIFY(page()->findChild<QWidget*>(QStringLiteral("BandPanel"))->isVisible());
    const auto& marks = canvas()->bandMarks();
    QCOMPARE(marks.size(), 2u);
    QCOMPARE(marks[0].low, 0.0);
    QCOMPARE(marks[0].high, 0.25);
    QCOMPARE(marks[1].low, 0.75);
    QCOMPARE(marks[1].high, 1.0);
    // Bands are numbered by rising activity, but within a band the rows go by pattern number: band
    // 2 lists pattern 2 (activity 1) before pattern 4 (0.75).
    QCOMPARE(bandsAndPatterns(), (QStringList{"1 1", "1 3", "2 2", "2 4"}));
    // Pattern 3: inputs 1 0, desired output 1.
    QCOMPARE(bandList()->item(1, 4)->text(), QStringLiteral("1"));
    QCOMPARE(bandList()->item(1, 5)->text(), QStringLiteral("0"));
    QCOMPARE(bandList()->item(1, 6)->text(), QStringLiteral("1"));
    // The marks are drawn under the dots: the picture has colour there.
    const QImage shown = canvas()->grab().toImage();
    // The point (875, 1016) is halfway across the second band, 750 to 1000, and below y = 1000,
    // the lowest a dot's centre can be. A colour that is neither white nor black there is the
    // mark's.
    const int y = static_cast<int>((1016 + 500) / JitterCanvas::LogicalHeight * shown.height());
    const int x = static_cast<int>((875 + 250) / JitterCanvas::LogicalWidth * shown.width());
    QVERIFY(shown.pixelColor(x, y) != QColor(Qt::white));
    QVERIFY(shown.pixelColor(x, y) != QColor(Qt::black));
}

// Spread 1: gaps wider than 0.1 split, and every gap of unit 2 is 0.25.
void tst_JitterPlot::emptyGapBoxSplitsAtATenthOfTheSpread()
{
    findBandsOfUnit2(QString());
    QCOMPARE(canvas()->bandMarks().size(), 4u);
    // Each pattern is a band of its own, numbered by activity, so pattern 2 with the highest comes
    // last.
    QCOMPARE(bandsAndPatterns(), (QStringList{"1 1", "2 3", "3 4", "4 2"}));
    // Unit 1: 0.5 for every pattern, one band of all four.
    chooseUnit(QStringLiteral("1"));
    press(QStringLiteral("PatternOK"));
    // The gap box is still empty. The spread is 0, so its tenth is 0 too, and gaps of 0 are not
    // wider than that: nothing splits.
    press(QStringLiteral("FindBands"));
    QCOMPARE(bandsAndPatterns(), (QStringList{"1 1", "1 2", "1 3", "1 4"}));
}

void tst_JitterPlot::bandsAreCopiedAndSavedAsCsv()
{
    findBandsOfUnit2(QStringLiteral("0.25"));
    const QString heading = QStringLiteral("Band,From,To,Pattern,Input 1,Input 2,Desired Output 1\r\n");
    // Each row repeats the ends of its band, not the pattern's own activity: pattern 3 is in band
    // 1 and shows 0 and 0.25.
    const QString rows = QStringLiteral("1,0,0.25,1,0,0,0\r\n1,0,0.25,3,1,0,1\r\n"
                                        "2,0.75,1,2,0,1,1\r\n2,0.75,1,4,1,1,0\r\n");
    press(QStringLiteral("CopyBands"));
    // The clipboard gets the same table with tabs for commas. Replacing every comma is enough
    // because no field here contains one.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QString(heading + rows).replace(QLatin1Char(','), QLatin1Char('\t')));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bands.csv"));
    world_->files.setSaveAnswer(path);
    press(QStringLiteral("SaveBands"));
    // Opened without text mode, so the line ends are compared as the bytes \r\n on every platform.
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(saved.readAll()), heading + rows);
    // The name suggested in the save question carries the number of the plotted unit.
    QVERIFY(world_->files.saveQuestions().first().contains(QStringLiteral("bands-of-hidden-unit-2.csv")));

    // Cancelled: nothing written. Unwritable: a message, and the list stays.
    world_->files.setSaveAnswer(QString());
    press(QStringLiteral("SaveBands"));
    // Covers the successful save and the cancelled one, as no message has been cleared since the
    // start.
    QVERIFY(world_->messages.messages().isEmpty());
    world_->files.setSaveAnswer(folder.filePath(QStringLiteral("no such folder/bands.csv")));
    press(QStringLiteral("SaveBands"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.startsWith(QStringLiteral("The bands were not saved.")));
    QCOMPARE(bandList()->rowCount(), 4);
}

void tst_JitterPlot::refusedBandsLoseNothing_data()
{
    QTest::addColumn<QString>("gap");
    QTest::addColumn<bool>("changeActivities");
    QTest::addColumn<QString>("message");
    QTest::newRow("negative width") << QStringLiteral("-0.1") << false
                                    << QStringLiteral("is not a gap width");
    QTest::newRow("letters") << QStringLiteral("wide") << false << QStringLiteral("is not a gap width");
    // The gap width is valid in this row, so the changed activities alone must cause the refusal.
    QTest::newRow("activities changed since the plot")
        << QStringLiteral("0.25") << true << QStringLiteral("have changed since this plot was drawn");
}

// A refusal says why and leaves the bands found before, list and marks.
void tst_JitterPlot::refusedBandsLoseNothing()
{
    QFETCH(QString, gap);
    QFETCH(bool, changeActivities);
    QFETCH(QString, message);
    findBandsOfUnit2(QStringLiteral("0.25"));
    // Changed after the plot was drawn. If it were accepted, the sorted activities 0, 0.5, 0.75, 1
    // would give bands {1} and {2, 3, 4}, which the dots on screen do not show and the list check
    // below would catch.
    if (changeActivities) world_->state->HiddenResponses(3, 2) = 0.5;
    chooseGap(gap);
    press(QStringLiteral("FindBands"));
    // One message in all, so finding the bands the first time raised none.
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY2(world_->messages.messages().first().text.contains(message),
             qPrintable(world_->messages.messages().first().text));
    QCOMPARE(bandsAndPatterns(), (QStringList{"1 1", "1 3", "2 2", "2 4"}));
    QCOMPARE(canvas()->bandMarks().size(), 2u);
}

void tst_JitterPlot::newPlotTakesTheBandsAway()
{
    // Nothing is plotted yet, so there are no bands to find, and the message says what to press.
    press(QStringLiteral("FindBands"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("Press Ok to draw one first")));
    findBandsOfUnit2(QStringLiteral("0.25"));
    // Plotting the same unit again is enough to take the marks and the list away.
    press(QStringLiteral("PatternOK"));
    QVERIFY(canvas()->bandMarks().empty());
    QVERIFY(!page()->findChild<QWidget*>(QStringLiteral("BandPanel"))->isVisible());
}

void tst_JitterPlot::plotIsSavedAsPicture_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PNG") << QStringLiteral("plot.png");
    QTest::newRow("SVG") << QStringLiteral("plot.svg");
    // The extension counts in capitals too.
    QTest::newRow("PDF") << QStringLiteral("plot.PDF");
    QTest::newRow("no extension: PNG") << QStringLiteral("plot");
}

void tst_JitterPlot::plotIsSavedAsPicture()
{
    QFETCH(QString, name);
    press(QStringLiteral("SavePicture"));
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("no plot to save")));
    // Clears the refusal, so that the check after the save sees only messages of the save.
    world_->messages.clear();
    findBandsOfUnit2(QStringLiteral("0.25"));
    QTemporaryDir folder;
    world_->files.setSaveAnswer(folder.filePath(name));
    press(QStringLiteral("SavePicture"));
    QVERIFY(world_->messages.messages().isEmpty());
    // The path to examine: "plot" was saved as "plot.png", and "plot.PDF" is looked for as
    // "plot.pdf".
    const QString path =
        folder.filePath(name.contains(QLatin1Char('.')) ? name.toLower() : name + QStringLiteral(".png"));
    // The page keeps the name as given, so the file is renamed to the lower-case path that is
    // checked below.
    if (name.endsWith(QStringLiteral(".PDF"))) QVERIFY(QFile::rename(folder.filePath(name), path));
    // Gives an empty text when the picture is as expected; the plot's title is the text to look
    // for.
    const QString problem = savedPictureProblem(
        path, canvas()->size(), QStringLiteral("Jittered Density Plot Of Hidden Unit 2 Activities"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

void tst_JitterPlot::pictureNameWithAnotherExtensionIsRefused()
{
    press(QStringLiteral("PatternOK"));
    QTemporaryDir folder;
    world_->files.setSaveAnswer(folder.filePath(QStringLiteral("plot.jpg")));
    press(QStringLiteral("SavePicture"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral(".png, .svg or .pdf")));
    // An unknown extension is refused outright: no file is written under that name, nor one with
    // ".png" added.
    QVERIFY(QDir(folder.path()).isEmpty());
    // A folder that does not exist: said, and nothing is left behind.
    world_->files.setSaveAnswer(folder.filePath(QStringLiteral("missing/plot.png")));
    press(QStringLiteral("SavePicture"));
    // Counts the refusal of "plot.jpg" as well, hence two messages and a look at the last.
    QCOMPARE(world_->messages.messages().size(), 2);
    QVERIFY(world_->messages.messages().last().text.startsWith(QStringLiteral("The picture was not saved.")));
}

void tst_JitterPlot::aFullDiskKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    // The three picture formats and the CSV list each get a row, so a write error has to be
    // noticed for every kind of file.
    QTest::newRow("PNG") << QStringLiteral("SavePicture") << QStringLiteral("plot.png")
                         << QStringLiteral("The picture was not saved.");
    QTest::newRow("SVG") << QStringLiteral("SavePicture") << QStringLiteral("plot.svg")
                         << QStringLiteral("The picture was not saved.");
    QTest::newRow("PDF") << QStringLiteral("SavePicture") << QStringLiteral("plot.pdf")
                         << QStringLiteral("The picture was not saved.");
    QTest::newRow("bands") << QStringLiteral("SaveBands") << QStringLiteral("bands.csv")
                           << QStringLiteral("The bands were not saved.");
}

// Every file the page writes is small enough to sit in a write buffer until it
// is closed; a disk that is full (a file-size limit stands in for it) must
// still be reported, and the file saved before must stay as it was.
void tst_JitterPlot::aFullDiskKeepsTheEarlierFile()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Gives both buttons something to save: a plot for the pictures and a list for the bands.
    findBandsOfUnit2(QStringLiteral("0.25"));
    QTemporaryDir folder;
    const QString path = folder.filePath(name);
    const QByteArray earlier = "an earlier file\n";
    {
        // The inner block closes the file, so its contents are written out before the limit
        // applies.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
    }
    world_->files.setSaveAnswer(path);
    {
        // The limit holds only while the button is pressed and ends with the block, before the
        // results are checked.
        const test::FileSizeLimit full(0);
        press(button);
    }
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY2(world_->messages.messages().first().text.startsWith(message),
             qPrintable(world_->messages.messages().first().text));
    QFile kept(path);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), earlier);
    // Hidden files are listed as well, so a temporary file left behind by the failed save would
    // show up.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

// Supplies main() with the application object the widgets need and runs the test slots. The
// include after it brings in the meta-object code, needed here because the class is declared in a
// source file and not a header.
QTEST_MAIN(tst_JitterPlot)
#include "tst_jitterplot.moc"
