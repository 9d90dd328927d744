#include "PlotSSEdata.h"

#include "NetworkState.h"
#include "PageControls.h"
#include "PageNumbers.h"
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
#include <QValueAxis>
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
    : Page(services, DesignSize), state_(state), printing_(printing)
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
    emptyNote_ = makeLabel(page, QStringLiteral("EmptyNote"),
                           QStringLiteral("No training sweeps have been recorded yet, so the chart has no bars."));
    emptyNote_->hide();
    printThisGraph_ = makeButton(page, QStringLiteral("PrintThisGraph"), QStringLiteral("Print The Graph"));
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
    hint_ = makeLabel(page, QStringLiteral("Label1"),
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
    buttons->addWidget(close_);
    page->addLayout(buttons);
    page->addWidget(hint_);
}

void PlotSSEdata::connectSignals()
{
    connect(printThisGraph_, &QPushButton::clicked, this, &PlotSSEdata::printGraph);
    connect(close_, &QPushButton::clicked, this, &PlotSSEdata::unload);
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
    set->setPen(BarsKeepOutlines(bars, PlotAreaWidth) ? QPen(BarOutline) : QPen(Qt::NoPen));
    QList<qreal> values;
    values.reserve(bars);
    for (double value : history.Values) values.append(value);
    set->append(values);
    auto* series = new QBarSeries;
    series->append(set);
    // Many bars touch; a few keep gaps between them.
    series->setBarWidth(bars > 50 ? 1.0 : 0.8);
    chart->addSeries(series);

    // Every bar has its epoch as its category; the category axis draws none of
    // them (2,000 labels would be a black smear) and the readable axis below
    // shows a subset at round steps.
    auto* categories = new QBarCategoryAxis;
    QStringList labels;
    labels.reserve(bars);
    for (const std::string& label : history.Labels) labels.append(qText(label));
    categories->append(labels);
    categories->setLabelsVisible(false);
    categories->setGridLineVisible(false);
    categories->setLineVisible(false);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);

    auto* sseAxis = new QValueAxis;
    sseAxis->setTitleText(QStringLiteral("Network SSE"));
    sseAxis->setMin(0);
    chart->addAxis(sseAxis, Qt::AlignLeft);
    series->attachAxis(sseAxis);
    if (bars > 0) sseAxis->applyNiceNumbers();

    // The view gives up the chart it was created with rather than deleting it.
    const std::unique_ptr<QChart> placeholder(sseGraph_->chart());
    sseGraph_->setChart(chart);
    addReadableLabels(history.Labels);
    emptyNote_->setVisible(bars == 0);
    sseGraph_->show();
}

// An axis of the program's own over the bars' range, labelled at every
// LabelStep-th bar, carries the category axis' title.
void PlotSSEdata::addReadableLabels(const std::vector<std::string>& labels)
{
    QChart* chart = sseGraph_->chart();
    auto* readable = new QCategoryAxis;
    readable->setObjectName(QStringLiteral("SweepLabels"));
    readable->setTitleText(QStringLiteral("Sweeps Of Training"));
    readable->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    readable->setGridLineVisible(false);
    const int bars = static_cast<int>(labels.size());
    readable->setRange(-0.5, std::max(bars, 1) - 0.5);
    const QFontMetricsF metrics(readable->labelsFont());
    double widest = 0;
    for (const std::string& label : labels) widest = std::max(widest, metrics.horizontalAdvance(qText(label)));
    const int step = LabelStep(bars, PlotAreaWidth, widest);
    for (int bar = 0; bar < bars; bar += step) readable->append(qText(labels[static_cast<std::size_t>(bar)]), bar);
    chart->addAxis(readable, Qt::AlignBottom);
    chart->series().constFirst()->attachAxis(readable);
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

}   // namespace tolvane
