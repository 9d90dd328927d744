#include "PlotSSEdata.h"

#include "MessageService.h"
#include "NetworkState.h"
#include "NumberText.h"
#include "PageControls.h"
#include "PageNumbers.h"
#include "PictureFile.h"
#include "PrintService.h"
#include "SSEChartData.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10740, 9600);
// The chart's size on the page, and about how wide its plot area is in it.
constexpr QSize ChartSize(640, 450);
constexpr double PlotAreaWidth = 540;

const QColor BarFill(200, 200, 200);
const QColor BarOutline(0, 0, 0);

QString qText(const std::string& text) { return QString::fromStdString(text); }

}   // namespace

PlotSSEdata::PlotSSEdata(const PageServices& services, NetworkState& state, PrintService& printing)
    : Page(services, DesignSize), state_(state), printing_(printing), openedFor_(GenerationOf(state))
{
    setWindowTitle(QStringLiteral("Graph of SSE as a function of sweeps of training"));
    createControls();
    createLayout();
    connectSignals();
}

void PlotSSEdata::createControls()
{
    QWidget* page = content();
    sseGraph_ = new QChartView(page);
    sseGraph_->setObjectName(QStringLiteral("SSEgraph"));
    sseGraph_->setMinimumSize(ChartSize);
    sseGraph_->setRenderHint(QPainter::Antialiasing, false);
    sseGraph_->hide();
    emptyNote_ =
        makeLabel(page, QStringLiteral("EmptyNote"),
                  QStringLiteral("No training sweeps have been recorded yet, so the chart has no bars."));
    emptyNote_->hide();
    printThisGraph_ = makeButton(page, QStringLiteral("PrintThisGraph"), QStringLiteral("Print The Graph"));
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
    savePicture_ = makeButton(page, QStringLiteral("SavePicture"), QStringLiteral("Save Picture..."));
    savePicture_->setEnabled(services().files != nullptr);
    hint_ =
        makeLabel(page, QStringLiteral("Label1"),
                  QStringLiteral("To work with this graph electronically, return to the previous page and "
                                 "create an Excel spreadsheet.  The data used to create this graph is saved "
                                 "on one of the worksheets in the spreadsheet that is created, and can be "
                                 "used to create a chart that could be imported into other software "
                                 "packages, such as a word processor."));
}

void PlotSSEdata::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(24, 16, 24, 16);
    page->setSpacing(10);
    page->addWidget(sseGraph_, 1);
    keepRoomWhenHidden(sseGraph_);
    page->addWidget(emptyNote_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printThisGraph_);
    buttons->addStretch(1);
    buttons->addWidget(savePicture_);
    buttons->addWidget(close_);
    page->addLayout(buttons);
    page->addWidget(hint_);
}

void PlotSSEdata::connectSignals()
{
    connect(printThisGraph_, &QPushButton::clicked, this, &PlotSSEdata::printGraph);
    connect(close_, &QPushButton::clicked, this, &PlotSSEdata::unload);
    connect(savePicture_, &QPushButton::clicked, this, &PlotSSEdata::savePicture);
}

void PlotSSEdata::onLoad() { buildChart(); }

void PlotSSEdata::buildChart()
{
    const SSEChartData history = ChartDataOf(state_, systemSeparators().Decimal);
    const int bars = static_cast<int>(history.Values.size());

    auto* chart = new QChart;   // owned by the view
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->legend()->hide();
    QFont titleFont(QStringLiteral("Arial"), 14, QFont::Bold);
    chart->setTitleFont(titleFont);
    chart->setTitle(QStringLiteral("Total Sum Of Squared Error As A Function Of Training Sweeps"));

    auto* set = new QBarSet(QStringLiteral("Network SSE"));
    set->setBrush(BarFill);
    // Bars too narrow for a black outline get one in their own grey: it draws
    // every bar at least a pixel wide, so none is lost between pixels.
    QPen narrowBars(BarFill);
    narrowBars.setCosmetic(true);
    set->setPen(BarsKeepOutlines(bars, PlotAreaWidth) ? QPen(BarOutline) : narrowBars);
    QList<qreal> values;
    values.reserve(bars);
    for (double value : history.Values) values.append(value);
    set->append(values);
    auto* series = new QBarSeries;
    series->append(set);
    // Many bars touch; a few keep gaps between them.
    series->setBarWidth(bars > 50 ? 1.0 : 0.8);
    chart->addSeries(series);

    // The view gives up the chart it was created with rather than deleting it.
    const std::unique_ptr<QChart> placeholder(sseGraph_->chart());
    sseGraph_->setChart(chart);
    // Without rows there is nothing to scale: the note says so, and no axis
    // stands alone on the page.
    emptyNote_->setVisible(bars == 0);
    sseGraph_->setVisible(bars > 0);
    if (bars == 0) return;
    addBarAxes(history.Labels);
    addValueAxis(history.Values);
}

// Every bar has its epoch as its category; the category axis draws none of
// them (2,000 labels would be a black smear). An axis of the program's own
// over the same span shows every LabelStep-th of them and carries the title.
// Both axes keep one category per text, so a repeated epoch is made distinct.
void PlotSSEdata::addBarAxes(const std::vector<std::string>& labels)
{
    QChart* chart = sseGraph_->chart();
    QAbstractSeries* series = chart->series().constFirst();
    const std::vector<std::string> distinct = DistinctLabels(labels);
    const int bars = static_cast<int>(labels.size());
    const BarSpan span = BarSpanOf(bars, PlotAreaWidth);

    auto* categories = new QBarCategoryAxis;
    QStringList all;
    all.reserve(bars);
    for (const std::string& label : distinct) all.append(qText(label));
    categories->append(all);
    categories->setLabelsVisible(false);
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    auto* readable = new QCategoryAxis;
    readable->setObjectName(QStringLiteral("SweepLabels"));
    readable->setTitleText(QStringLiteral("Sweeps Of Training"));
    readable->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    readable->setGridLineVisible(false);
    const QFontMetricsF metrics(readable->labelsFont());
    double widest = 0;
    for (const std::string& label : labels)
        widest = std::max(widest, metrics.horizontalAdvance(qText(label)));
    const int step = LabelStep(bars, PlotAreaWidth, widest);
    for (int bar = 0; bar < bars; bar += step)
        readable->append(qText(distinct[static_cast<std::size_t>(bar)]), bar);
    chart->addAxis(readable, Qt::AlignBottom);
    series->attachAxis(readable);
    // The last axis attached sets the span both share.
    readable->setRange(span.Min, span.Max);
}

// The value axis labels its round steps in the general form, as the values
// themselves are written, however large they are.
void PlotSSEdata::addValueAxis(const std::vector<double>& values)
{
    QChart* chart = sseGraph_->chart();
    const ValueScale scale = ValueScaleOf(values);
    const std::string decimal = systemSeparators().Decimal;
    auto* sseAxis = new QCategoryAxis;
    sseAxis->setObjectName(QStringLiteral("SSELabels"));
    sseAxis->setTitleText(QStringLiteral("Network SSE"));
    sseAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const double tick : scale.Ticks) sseAxis->append(qText(FormatGeneral(tick, decimal)), tick);
    chart->addAxis(sseAxis, Qt::AlignLeft);
    chart->series().constFirst()->attachAxis(sseAxis);
    sseAxis->setRange(0, scale.Top);
}

// The chart goes to the clipboard as a picture, where it stays, and from there
// to the printer at the top-left corner of the page.
void PlotSSEdata::printGraph()
{
    const QImage picture = sseGraph_->grab().toImage();
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setImage(picture);
    QImage fromClipboard = clipboard->image();
    if (fromClipboard.isNull()) fromClipboard = picture;   // a clipboard that took nothing
    fromClipboard.setDevicePixelRatio(picture.devicePixelRatio());

    Printout printout;
    printout.printLine(QStringLiteral(" "));
    printout.paintPicture(fromClipboard, QPoint(0, 0));
    reportPrintOutcome(messages(), printing_.print(printout, this));
}

// The chart as shown, drawn through the scene so that its texts and bars
// stay text and shapes in SVG and PDF.
void PlotSSEdata::savePicture()
{
    if (services().files == nullptr) return;
    if (sseGraph_->isHidden()) {
        messages().messageBox(
            QStringLiteral("There is no chart to save: no training sweeps have been recorded."));
        return;
    }
    const QSize size = sseGraph_->viewport()->size();
    const Picture picture{size,
                          [this, size](QPainter& painter) {
                              sseGraph_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                                                sseGraph_->viewport()->rect());
                          },
                          windowTitle()};
    savePictureAs(this, *services().files, messages(), picture, QStringLiteral("sse-chart"));
}

}   // namespace tolvane
