// The jittered density plot page: what reaches its drawing surface (recorded
// behind the same interface), the refusals, and the retained picture.

#include "AnalysisWorld.h"
#include "JitterCanvas.h"
#include "JitterPlot.h"
#include "SpinButtons.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace tolvane;
using namespace pagetest;
using namespace analysistest;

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
    void refusesTextThatIsNoHiddenUnit_data();
    void refusesTextThatIsNoHiddenUnit();
    void noHiddenUnitsNothingToPlot();
    void pictureSurvivesResizing();

private:
    JitterPlot* page() { return world_->navigator.loadedPage<JitterPlot>(); }
    JitterCanvas* canvas() { return page()->findChild<JitterCanvas*>(QStringLiteral("MyJitter")); }
    void press(const QString& name) { QTest::mouseClick(page()->findChild<QPushButton*>(name), Qt::LeftButton); }
    void chooseUnit(const QString& text) { page()->findChild<QLineEdit*>(QStringLiteral("UnitBox"))->setText(text); }
    std::vector<DrawingOp> points();

    std::unique_ptr<PageWorld> world_;
};

void tst_JitterPlot::init()
{
    world_ = std::make_unique<PageWorld>();
    setUpXorNetwork(*world_->state);
    // Unit 1 at 0.5 for every pattern; unit 2 at 0, 1, 0.25, 0.75.
    const double unit2[] = {0, 1, 0.25, 0.75};
    for (int p = 1; p <= 4; ++p) {
        world_->state->HiddenResponses(p, 1) = 0.5;
        world_->state->HiddenResponses(p, 2) = unit2[p - 1];
    }
    world_->routes.openAnalysis(AnalysisItem::JitterPlots);
}

void tst_JitterPlot::cleanup()
{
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
    QCOMPARE(page()->windowTitle(), QStringLiteral("Create Jittered Density Plots For Selected Hidden Units"));
    QCOMPARE(page()->findChild<QLineEdit*>(QStringLiteral("UnitBox"))->text(), QStringLiteral("1"));
    QCOMPARE(page()->findChild<SpinButtons*>(QStringLiteral("UnitUpDown"))->range().maximum, 2);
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
    QCOMPARE(ops.at(0).x1, -250.0);
    QCOMPARE(ops.at(0).y1, -500.0);
    QCOMPARE(ops.at(1).kind, DrawingOp::Kind::Clear);
    const auto title = std::find_if(ops.begin(), ops.end(), [](const DrawingOp& op) { return op.kind == DrawingOp::Kind::Text; });
    QCOMPARE(QString::fromStdString(title->text), QStringLiteral("Jittered Density Plot Of Hidden Unit 1 Activities"));
    const std::vector<DrawingOp> dots = points();
    QCOMPARE(dots.size(), 4u);
    for (const DrawingOp& dot : dots) {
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
    QCOMPARE(dots.at(0).x1, 0.0);      // the first tick
    QCOMPARE(dots.at(1).x1, 1000.0);   // the last tick
    std::vector<double> ticks;
    for (const DrawingOp& op : canvas()->ops())
        if (op.kind == DrawingOp::Kind::Line && op.y1 == -51) ticks.push_back(op.x1);
    QCOMPARE(ticks, (std::vector<double>{0, 250, 500, 750, 1000}));
}

void tst_JitterPlot::darkenAddsTwentyFiveDotsPerPattern()
{
    press(QStringLiteral("PatternOK"));
    press(QStringLiteral("Darken"));
    press(QStringLiteral("Darken"));
    QCOMPARE(points().size(), 4u + 50 * 4);
    press(QStringLiteral("PatternOK"));
    QCOMPARE(points().size(), 4u);
}

void tst_JitterPlot::darkenTakesTheUnitInTheBoxUnderTheOldTitle()
{
    press(QStringLiteral("PatternOK"));
    chooseUnit(QStringLiteral("2"));
    press(QStringLiteral("Darken"));
    const std::vector<DrawingOp> dots = points();
    QCOMPARE(dots.size(), 4u + 25 * 4);
    for (std::size_t i = 4; i < dots.size(); ++i)
        QCOMPARE(dots[i].x1, (std::vector<double>{0, 1000, 250, 750})[(i - 4) % 4]);
    int titles = 0;
    for (const DrawingOp& op : canvas()->ops())
        if (op.kind == DrawingOp::Kind::Text && op.text.starts_with("Jittered")) {
            ++titles;
            QCOMPARE(QString::fromStdString(op.text), QStringLiteral("Jittered Density Plot Of Hidden Unit 1 Activities"));
        }
    QCOMPARE(titles, 1);
}

void tst_JitterPlot::darkenBeforeTheFirstPlotIsRefused()
{
    press(QStringLiteral("Darken"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(points().empty());
    QVERIFY(!canvas()->isVisible());
}

void tst_JitterPlot::refusesTextThatIsNoHiddenUnit_data()
{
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
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("1 to 2")));
    QVERIFY(canvas()->ops().empty());
    // Nor does "Darken" draw with it once a plot is there.
    chooseUnit(QStringLiteral("1"));
    press(QStringLiteral("PatternOK"));
    chooseUnit(typed);
    press(QStringLiteral("Darken"));
    QCOMPARE(points().size(), 4u);
}

void tst_JitterPlot::noHiddenUnitsNothingToPlot()
{
    page()->unload();
    destroyUnloadedPages();
    world_->state->NumHidden = 0;
    world_->routes.openAnalysis(AnalysisItem::JitterPlots);
    QVERIFY(page()->findChild<QLabel*>(QStringLiteral("NoHiddenNote"))->isVisible());
    press(QStringLiteral("PatternOK"));
    QCOMPARE(world_->messages.messages().size(), 1);
    QVERIFY(world_->messages.messages().first().text.contains(QStringLiteral("no hidden unit to plot")));
    QVERIFY(canvas()->ops().empty());
}

// Black pixels in the picture's column band where x = 500 falls.
static int darkPixelsNearMiddle(const QImage& image)
{
    const int middle = static_cast<int>((500 + 250) / JitterCanvas::LogicalWidth * image.width());
    int dark = 0;
    for (int y = image.height() / 3; y < image.height(); ++y)
        for (int x = middle - 3; x <= middle + 3; ++x)
            if (qGray(image.pixel(x, y)) < 64) ++dark;
    return dark;
}

void tst_JitterPlot::pictureSurvivesResizing()
{
    press(QStringLiteral("PatternOK"));
    press(QStringLiteral("Darken"));
    QVERIFY(darkPixelsNearMiddle(canvas()->image()) > 0);
    QVERIFY(resizePage(page(), page()->size() + QSize(200, 150)));
    QCoreApplication::processEvents();
    const QImage redrawn = canvas()->grab().toImage();
    QCOMPARE(redrawn.size(), canvas()->size() * canvas()->devicePixelRatioF());
    QVERIFY(darkPixelsNearMiddle(redrawn) > 0);
}

QTEST_MAIN(tst_JitterPlot)
#include "tst_jitterplot.moc"
