// The SSE chart page: the chart read back through its series and axes, the
// empty and the full history, and printing through the clipboard to PDF.

#include "AnalysisWorld.h"
#include "PlotSSEdata.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace tolvane;
using namespace pagetest;
using namespace analysistest;

// Drives the SSE chart page as a user would and reads the result back. Qt Test runs init and
// cleanup around each test function and each data row, so every run gets a fresh PageWorld and
// print service. A test writes rows into the network state's history, opens the page through the
// routes, then inspects the chart's bar set and axes, its pixels, or what the print and save
// buttons produce. The history has to be filled before the page opens, because the chart is built
// at opening and does not follow later changes.
class tst_PlotSSEdata : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void chartLooksAsDescribed();
    void oneBarPerHistoryRow_data();
    void oneBarPerHistoryRow();
    void fullHistoryStaysReadable();
    void closingRowOfAPrintoutEpochKeepsItsLabel();
    void valueAxisIsLabelledInTheGeneralForm_data();
    void valueAxisIsLabelledInTheGeneralForm();
    void everyBarOfAFullHistoryIsDrawn();
    void emptyHistoryOpensWithANote();
    void builtOnceFromTheHistoryAtOpening();
    void printGoesThroughTheClipboard();
    void printingTwicePrintsTwoPages();
    void chartIsSavedAsPicture_data();
    void chartIsSavedAsPicture();

private:
    PlotSSEdata* openChart();
    QBarSet* bars(PlotSSEdata* page);
    void setHistory(int rows);
    void setHistory(const std::vector<SSEHistoryRow>& rows);

    std::unique_ptr<PageWorld> world_;
    // Kept apart from the world, which only borrows it through the routes. cleanup resets the
    // world alone, so the service outlives it and is replaced by the next init.
    std::unique_ptr<KeptPrintService> printing_;
};

void tst_PlotSSEdata::init()
{
    // Axis labels are compared with literal texts such as 0.2 and 1.5E+21, so the default locale
    // is fixed here rather than taken from the machine running the test.
    QLocale::setDefault(QLocale::c());
    world_ = std::make_unique<PageWorld>();
    printing_ = std::make_unique<KeptPrintService>();
    world_->routes.usePrintService(*printing_);
}

void tst_PlotSSEdata::cleanup()
{
    // The order matters: the navigator ends the program first, then the unloaded pages are
    // destroyed, and the world goes last because the pages were opened through it.
    world_->navigator.endProgram();
    destroyUnloadedPages();
    world_.reset();
}

// Epochs 0, 100, 200, ...; SSE 1, 1/2, 1/3, ...
void tst_PlotSSEdata::setHistory(int rows)
{
    // History rows count from 1, so index 0 is left untouched. With rows = 3 the entries 1 to 3
    // become {0, 1}, {100, 0.5} and {200, 0.333...}. Nothing checks the range here; callers pass
    // at most SSEHistoryRows.
    for (int r = 1; r <= rows; ++r)
        world_->state->SSEHistory[static_cast<std::size_t>(r)] = {100.0 * (r - 1), 1.0 / r};
    world_->state->SSEHistoryCount = static_cast<std::int16_t>(rows);
}

void tst_PlotSSEdata::setHistory(const std::vector<SSEHistoryRow>& rows)
{
    NetworkState& state = *world_->state;
    // The count doubles as the write position: it starts at 0 and is raised before each store, so
    // the first row lands at index 1 and the count ends equal to the number of rows given.
    state.SSEHistoryCount = 0;
    for (const SSEHistoryRow& row : rows)
        state.SSEHistory[static_cast<std::size_t>(++state.SSEHistoryCount)] = row;
}

PlotSSEdata* tst_PlotSSEdata::openChart()
{
    world_->routes.openAnalysis(AnalysisItem::SSEPlot);
    return world_->navigator.loadedPage<PlotSSEdata>();
}

QBarSet* tst_PlotSSEdata::bars(PlotSSEdata* page)
{
    // value(0) gives null on an empty list and qobject_cast passes null on, so a chart with no
    // series, or with another kind first, yields null instead of a crash here.
    auto* series = qobject_cast<QBarSeries*>(page->chartView()->chart()->series().value(0));
    return series != nullptr ? series->barSets().value(0) : nullptr;
}

// The chart carries two horizontal axes, told apart by type. This one holds one category per bar,
// whether or not its text can be read.
static QBarCategoryAxis* categoryAxis(QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories;
    return nullptr;
}

// The other horizontal axis, whose labels are the ones meant to be read; on a long history it
// holds far fewer labels than there are bars.
static QCategoryAxis* readableAxis(QChart* chart)
{
    for (QAbstractAxis* axis : chart->axes(Qt::Horizontal))
        if (auto* labels = qobject_cast<QCategoryAxis*>(axis)) return labels;
    return nullptr;
}

// The vertical axis is a QCategoryAxis, so its labels are texts set at chosen values. It inherits
// min and max from QValueAxis, which the range checks rely on.
static QCategoryAxis* valueAxis(QChart* chart)
{
    return qobject_cast<QCategoryAxis*>(chart->axes(Qt::Vertical).value(0));
}

// A label as it shows: the marks that keep a repeated epoch's category
// apart take no room.
static QStringList shownTexts(QStringList labels)
{
    // U+200B is the zero-width space. QBarCategoryAxis does not accept duplicate categories, so a
    // second 200 needs such a mark to be a different string. The list is taken by value, which
    // leaves the caller's labels as they were.
    for (QString& label : labels) label.remove(QChar(0x200B));
    return labels;
}

void tst_PlotSSEdata::chartLooksAsDescribed()
{
    setHistory(3);
    PlotSSEdata* page = openChart();
    QVERIFY(page != nullptr);
    QCOMPARE(page->windowTitle(), QStringLiteral("Graph of SSE as a function of sweeps of training"));
    QChart* chart = page->chartView()->chart();
    QCOMPARE(page->chartView()->objectName(), QStringLiteral("SSEgraph"));
    QCOMPARE(chart->title(), QStringLiteral("Total Sum Of Squared Error As A Function Of Training Sweeps"));
    QCOMPARE(chart->titleFont().family(), QStringLiteral("Arial"));
    QCOMPARE(chart->titleFont().pointSize(), 14);
    QVERIFY(chart->titleFont().bold());
    QCOMPARE(chart->backgroundBrush().color(), QColor(255, 255, 255));
    // The style is checked as well as the colour, since a brush can hold white and still paint
    // nothing.
    QCOMPARE(chart->backgroundBrush().style(), Qt::SolidPattern);
    QCOMPARE(bars(page)->brush().color(), QColor(200, 200, 200));
    // Black holds for a handful of wide bars; with a full history the outline is expected in the
    // bars' grey instead.
    QCOMPARE(bars(page)->pen().color(), QColor(0, 0, 0));
    // A pen with no style can still report black, so the colour check alone would not prove that
    // an outline is drawn.
    QVERIFY(bars(page)->pen().style() != Qt::NoPen);
    QCOMPARE(readableAxis(chart)->titleText(), QStringLiteral("Sweeps Of Training"));
    QCOMPARE(chart->axes(Qt::Vertical).value(0)->titleText(), QStringLiteral("Network SSE"));
    QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("PrintThisGraph"))->text(),
             QStringLiteral("Print The Graph"));
    QCOMPARE(page->findChild<QPushButton*>(QStringLiteral("CloseThisForm"))->text(),
             QStringLiteral("Exit This Page"));
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("Label1"))
                ->text()
                .startsWith(QStringLiteral("To work with this graph electronically")));
}

void tst_PlotSSEdata::oneBarPerHistoryRow_data()
{
    QTest::addColumn<int>("rows");
    QTest::newRow("one row") << 1;
    QTest::newRow("three rows") << 3;
    QTest::newRow("forty rows") << 40;
}

void tst_PlotSSEdata::oneBarPerHistoryRow()
{
    QFETCH(int, rows);
    setHistory(rows);
    PlotSSEdata* page = openChart();
    QBarSet* set = bars(page);
    QCOMPARE(set->count(), rows);
    const QStringList categories = categoryAxis(page->chartView()->chart())->categories();
    QCOMPARE(categories.size(), rows);
    // r is the 1-based history row and r - 1 the 0-based bar. For r = 3 the category is 200 and
    // the value is a third.
    for (int r = 1; r <= rows; ++r) {
        QCOMPARE(categories.at(r - 1), QString::number(100 * (r - 1)));
        // 1/3 reaches the chart as its 15-digit general form, 0.333333333333333.
        QCOMPARE(set->at(r - 1), QString::number(1.0 / r, 'g', 15).toDouble());
    }
    // With this few bars every epoch is labelled on the readable axis.
    if (rows <= 3) QCOMPARE(readableAxis(page->chartView()->chart())->categoriesLabels(), categories);
}

void tst_PlotSSEdata::fullHistoryStaysReadable()
{
    setHistory(SSEHistoryRows);
    QElapsedTimer timer;
    timer.start();
    PlotSSEdata* page = openChart();
    // Lets queued layout and paint events run before the axes and the picture are read.
    QCoreApplication::processEvents();
    QCOMPARE(bars(page)->count(), 2000);
    QCOMPARE(categoryAxis(page->chartView()->chart())->categories().size(), 2000);
    // The last of 2,000 rows is epoch 100 * 1999 = 199900, written out in full.
    QCOMPARE(categoryAxis(page->chartView()->chart())->categories().last(), QStringLiteral("199900"));
    // Bars far narrower than a pixel get no black outline, which would blacken
    // the chart, but one in their own grey.
    QCOMPARE(bars(page)->pen().color(), QColor(200, 200, 200));
    const QStringList shown = readableAxis(page->chartView()->chart())->categoriesLabels();
    QVERIFY(shown.size() >= 2);
    QVERIFY(shown.size() <= 20);
    QCOMPARE(shown.first(), QStringLiteral("0"));
    // The picture holds grey bars: the chart drew them.
    const QImage picture = page->chartView()->grab().toImage();
    // Only every second pixel in each direction is sampled, and only exact matches count, so
    // blended edge pixels are left out. Heights fall as 1/r, bar 20 being a twentieth of the
    // first, which gathers most of the grey near the left edge.
    int grey = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2)
            if (picture.pixelColor(x, y) == QColor(200, 200, 200)) ++grey;
    QVERIFY2(grey > 100, qPrintable(QString::number(grey)));
}

// A run of 200 epochs printed every 100 ends on a printout epoch and records
// it twice: four bars, each labelled.
void tst_PlotSSEdata::closingRowOfAPrintoutEpochKeepsItsLabel()
{
    setHistory({{0, 2.5}, {100, 1.5}, {200, 0.75}, {200, 0.75}});
    PlotSSEdata* page = openChart();
    QChart* chart = page->chartView()->chart();
    QCOMPARE(bars(page)->count(), 4);
    // Were the repeated epoch dropped as a duplicate, this would be 3 and the categories would no
    // longer line up with the four bars.
    QCOMPARE(categoryAxis(chart)->count(), 4);
    const QStringList shown = shownTexts(readableAxis(chart)->categoriesLabels());
    QCOMPARE(shown, (QStringList{"0", "100", "200", "200"}));
    QCOMPARE(shownTexts(categoryAxis(chart)->categories()), shown);
}

void tst_PlotSSEdata::valueAxisIsLabelledInTheGeneralForm_data()
{
    // For a largest value of 0.7 a fifth is 0.14, which gives the step 0.2; 0.6 is still too low,
    // so the labels run on to 0.8.
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QStringList>("labels");
    // Round steps of about a fifth of the largest value, from 0 to the first
    // step at or above it.
    QTest::newRow("below one") << QList<double>{0.7, 0.1} << QStringList{"0", "0.2", "0.4", "0.6", "0.8"};
    // A fifth of 2E+21 is 4E+20, giving the step 5E+20, and the fourth step meets the largest
    // value exactly, so no further label follows.
    QTest::newRow("beyond 4E+20") << QList<double>{4e20, 8e20, 2e21}
                                  << QStringList{"0", "5E+20", "1E+21", "1.5E+21", "2E+21"};
    // The step past the largest double would be infinite: the axis stops at
    // the value itself.
    QTest::newRow("largest double") << QList<double>{std::numeric_limits<double>::max(), 1e308}
                                    << QStringList{"0", "5E+307", "1E+308", "1.5E+308"};
}

void tst_PlotSSEdata::valueAxisIsLabelledInTheGeneralForm()
{
    QFETCH(QList<double>, values);
    QFETCH(QStringList, labels);
    std::vector<SSEHistoryRow> rows;
    // The epochs 0, 10, 20 serve only to keep the rows distinct; the value axis depends on the SSE
    // values, whose largest may come first or last.
    for (qsizetype r = 0; r < values.size(); ++r) rows.push_back({10.0 * double(r), values[r]});
    setHistory(rows);
    PlotSSEdata* page = openChart();
    QCategoryAxis* axis = valueAxis(page->chartView()->chart());
    QVERIFY(axis != nullptr);
    QCOMPARE(axis->categoriesLabels(), labels);
    QCOMPARE(axis->min(), 0.0);
    QVERIFY(axis->max() >= *std::max_element(values.begin(), values.end()));
    // Together with the check above, this pins the largest-double case: the only finite maximum
    // not below that value is the value itself.
    QVERIFY(std::isfinite(axis->max()));
}

// The bars among `bars` that the chart's picture shows reaching `height`: a
// pixel of the bars' grey within a pixel of the bar's span, a little below
// that height.
static QList<int> barsDrawnUpTo(QChartView* view, const QList<int>& bars, double height)
{
    const QImage picture = view->grab().toImage();
    QChart* chart = view->chart();
    QAbstractSeries* series = chart->series().value(0);
    // Goes from axis values to chart, scene and viewport coordinates. The viewport's position is
    // added at the end because the grabbed picture covers the whole view, including any frame
    // around the viewport.
    const auto pixel = [&](double x, double y) {
        const QPointF inChart = chart->mapToPosition(QPointF(x, y), series);
        return view->mapFromScene(chart->mapToScene(inChart)) + view->viewport()->pos();
    };
    QList<int> drawn;
    for (const int bar : bars) {
        // Bar i is centred on x = i and its category spans i - 0.5 to i + 0.5. Looking at 0.9 of
        // the height keeps clear of rounding at the bar's top edge.
        const QPoint left = pixel(bar - 0.5, 0.9 * height);
        const QPoint right = pixel(bar + 0.5, 0.9 * height);
        // The extra pixel on either side allows for rounding of very thin bars. It cannot borrow a
        // neighbour's grey in the full-history test: tall bars 20 apart lie about 5 pixels from
        // each other.
        for (int x = left.x() - 1; x <= right.x() + 1; ++x)
            if (picture.pixelColor(x, left.y()) == QColor(200, 200, 200)) {
                drawn.append(bar);
                // One matching pixel is enough; stopping here lists each bar once and keeps the
                // input order, so the result can be compared directly with the list passed in.
                break;
            }
    }
    return drawn;
}

// 2,000 bars share about 540 pixels, a quarter of a pixel each: bars taller
// than their neighbours, the first and the last among them, all show.
void tst_PlotSSEdata::everyBarOfAFullHistoryIsDrawn()
{
    QList<int> tall;
    for (int bar = 0; bar < SSEHistoryRows; bar += 20) tall.append(bar);
    // Bars 0, 20, ... 1980 make 100 entries; 1999 is not a multiple of 20, so adding it repeats
    // nothing and gives 101.
    tall.append(SSEHistoryRows - 1);
    std::vector<SSEHistoryRow> rows;
    // The other bars reach 0.01, far below the 0.9 that is sampled, so grey found at that level
    // comes from a tall bar.
    for (int r = 0; r < SSEHistoryRows; ++r) rows.push_back({100.0 * r, tall.contains(r) ? 1.0 : 0.01});
    setHistory(rows);
    PlotSSEdata* page = openChart();
    QCoreApplication::processEvents();
    QCOMPARE(barsDrawnUpTo(page->chartView(), tall, 1.0), tall);
}

// No rows, nothing to scale: the note alone shows, with no axis or title left
// standing on the page.
void tst_PlotSSEdata::emptyHistoryOpensWithANote()
{
    // No history is set, so the page opens on the state as a new PageWorld leaves it.
    PlotSSEdata* page = openChart();
    QVERIFY(page != nullptr);
    QVERIFY(page->isVisible());
    // The series and its bar set exist even without rows; only the set is empty.
    QCOMPARE(bars(page)->count(), 0);
    QVERIFY(page->findChild<QLabel*>(QStringLiteral("EmptyNote"))->isVisible());
    QVERIFY(!page->chartView()->isVisible());
    QVERIFY(page->chartView()->chart()->axes().isEmpty());
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("PrintThisGraph")), Qt::LeftButton);
    // The print button still works with the chart hidden and produces one file.
    QCOMPARE(printing_->files().size(), 1);
}

void tst_PlotSSEdata::builtOnceFromTheHistoryAtOpening()
{
    setHistory(2);
    PlotSSEdata* page = openChart();
    QVERIFY(!page->findChild<QLabel*>(QStringLiteral("EmptyNote"))->isVisible());
    // The state now holds five rows while the open page was built from two. Activating it again
    // must not rebuild the chart.
    setHistory(5);
    activateAgain(*world_);
    QCOMPARE(bars(page)->count(), 2);
    // Unloading and destroying the page makes the next opening build a new one, which picks up the
    // five rows. The old pointer must not be used after this.
    page->unload();
    destroyUnloadedPages();
    QCOMPARE(bars(openChart())->count(), 5);
}

void tst_PlotSSEdata::printGoesThroughTheClipboard()
{
    setHistory(10);
    PlotSSEdata* page = openChart();
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("PrintThisGraph")), Qt::LeftButton);
    const QImage kept = QGuiApplication::clipboard()->image();
    QVERIFY(!kept.isNull());
    // The image is measured in device pixels, so the view's logical size is scaled by its pixel
    // ratio; at a ratio of 2 both sides double.
    const QSize chartPixels = page->chartView()->size() * page->chartView()->devicePixelRatioF();
    QCOMPARE(kept.size(), chartPixels);

    const Printout& printout = printing_->printouts().at(0);
    // The printout consists of a single blank as text, followed by the picture at the origin.
    QCOMPARE(printout.steps().size(), 2u);
    QCOMPARE(printout.steps().at(0).text, QStringLiteral(" "));
    QCOMPARE(printout.steps().at(1).kind, Printout::StepKind::Picture);
    QCOMPARE(printout.steps().at(1).at, QPoint(0, 0));
    QCOMPARE(printout.steps().at(1).picture.size(), chartPixels);

    // The PDF holds one page with the picture at its full size.
    QCOMPARE(pdfPages(printing_->files().at(0)), 1);
    const QString images =
        popplerOutput(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printing_->files().at(0)});
    // pdfimages lists the sizes in columns. The spaces around each number make it match as a
    // whole, so 540 is not found inside 1540.
    QVERIFY2(images.contains(QStringLiteral(" %1 ").arg(chartPixels.width()))
                 && images.contains(QStringLiteral(" %1 ").arg(chartPixels.height())),
             qPrintable(images));
}

void tst_PlotSSEdata::printingTwicePrintsTwoPages()
{
    setHistory(10);
    PlotSSEdata* page = openChart();
    auto* print = page->findChild<QPushButton*>(QStringLiteral("PrintThisGraph"));
    QTest::mouseClick(print, Qt::LeftButton);
    QTest::mouseClick(print, Qt::LeftButton);
    QCOMPARE(printing_->files().size(), 2);
    // Each click starts its own printout: two files of one page, not one file that grows.
    for (const QString& file : printing_->files()) QCOMPARE(pdfPages(file), 1);
    QVERIFY(world_->messages.messages().isEmpty());
}

void tst_PlotSSEdata::chartIsSavedAsPicture_data()
{
    QTest::addColumn<QString>("name");
    // The rows differ only in the file suffix, the one thing here that tells the page which format
    // to write.
    QTest::newRow("PNG") << QStringLiteral("chart.png");
    QTest::newRow("SVG") << QStringLiteral("chart.svg");
    QTest::newRow("PDF") << QStringLiteral("chart.pdf");
}

// The chart's title stays text in SVG and PDF.
void tst_PlotSSEdata::chartIsSavedAsPicture()
{
    QFETCH(QString, name);
    setHistory(5);
    PlotSSEdata* page = openChart();
    QTemporaryDir folder;
    // Sets the answer to the save question in advance, so it has to precede the click. The
    // temporary folder and the picture in it are removed when the test function ends.
    world_->files.setSaveAnswer(folder.filePath(name));
    QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("SavePicture")), Qt::LeftButton);
    QVERIFY(world_->messages.messages().isEmpty());
    // The saved picture is measured against the viewport, the area inside the view's frame,
    // whereas the printed one is compared with the whole view.
    const QSize shown = page->findChild<QChartView*>(QStringLiteral("SSEgraph"))->viewport()->size();
    // An empty text means the file passed; otherwise the text says what is wrong and becomes the
    // failure message.
    const QString problem =
        savedPictureProblem(folder.filePath(name), shown,
                            QStringLiteral("Total Sum Of Squared Error As A Function Of Training Sweeps"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

// Supplies main with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(tst_PlotSSEdata)
#include "tst_plotssedata.moc"
