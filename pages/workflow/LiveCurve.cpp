/*
 * Draws the total SSE against the epoch and wraps the drawing in a panel that can be folded away.
 * AxisOf turns the curve's extremes into a CurveAxis, whose Fraction places an SSE between bottom
 * and top; plotArea gives the pixels, and the points, grid and labels are all placed through these
 * two, so they line up. LiveCurve::paintCurve serves both the screen and the saved picture. The
 * panel owns the widgets and stores the user's choices when a memory service is present. The curve
 * is held by reference and read afresh at each paint, so it must outlive the widget.
 */
#include "LiveCurve.h"

#include "MessageService.h"
#include "Page.h"
#include "PictureFile.h"
#include "ProgramMemory.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

const QString ShownKey = QStringLiteral("setup/errorCurveShown");
const QString LogarithmicKey = QStringLiteral("setup/errorCurveLogarithmic");
// Both the fixed width of the panel's body and the amount by which the window is resized when it
// is shown or hidden; the two must stay equal.
constexpr int BodyWidth = 360;
// Stands in when there is no SSE above 0 to take a logarithm of.
constexpr double EmptyLogFloor = 0.001;

// Whole multiples of 1, 2 or 5 times a power of ten, about `count` of them
// over [low, high].
std::vector<double> NiceTicks(double low, double high, int count)
{
    std::vector<double> ticks;
    // Written as a negation so that a NaN bound gives no ticks too, as does an empty or reversed
    // range.
    if (!(high > low)) return ticks;
    const double rough = (high - low) / count;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power;
    // Takes the first of 1, 2, 5 and 10 times the power that reaches the rough step. For 0 to 7.3
    // and a count of 4 the rough step is 1.825 and the power 1, so the step becomes 2 and the
    // ticks 0, 2, 4 and 6.
    for (const double factor : {2.0, 5.0, 10.0})
        if (step < rough) step = power * factor;
    // Adding the step repeatedly gathers rounding errors. The small allowance keeps a last tick
    // that lands just above high, and a tick that should be 0 is set to exactly 0, so its label is
    // not a tiny number.
    for (double tick = std::ceil(low / step) * step; tick <= high + step * 1e-9; tick += step)
        ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    return ticks;
}

// Across the plot, a few pixels in from either side, so that the first and
// last points do not vanish on the frame.
constexpr double EpochInset = 4;
double EpochX(const QRectF& area, double fraction)
{
    return area.left() + EpochInset + fraction * (area.width() - 2 * EpochInset);
}

// Four significant digits; very large or small values turn to exponent form, which keeps the
// labels, and with them the left margin, narrow.
QString tickText(double value) { return QLocale::system().toString(value, 'g', 4); }

QString epochText(double epoch)
{
    return QLocale::system().toString(static_cast<qlonglong>(std::llround(epoch)));
}

}   // namespace

// --- The SSE axis ---------------------------------------------------------------

CurveAxis AxisOf(const ErrorCurve& curve, bool logarithmic)
{
    CurveAxis axis;
    axis.logarithmic = logarithmic;
    const double highest = curve.Empty() ? 0 : curve.Highest();
    if (!logarithmic) {
        // A linear axis starts at 0 and ends on a whole step at or above the highest SSE. For 7.3
        // the last tick is 6, so one more step of 2 makes the top 8. A curve of zeros, or an empty
        // one, gets the range 0 to 1, which keeps Fraction from dividing by 0.
        const std::vector<double> ticks = NiceTicks(0, highest > 0 ? highest : 1, 4);
        const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
        axis.high = std::max(ticks.empty() ? 1.0 : ticks.back(), 0.0);
        if (axis.high < highest) axis.high += step;
        return axis;
    }
    double lowest = curve.Empty() ? EmptyLogFloor : curve.Lowest();
    // With SSEs of 0, 0.05 and 3 the floor is 0.05 / 10 = 0.005, and the axis runs over whole
    // decades from 0.001 to 10. An empty curve uses the substitute floor too but leaves
    // zeroAtFloor false, as no point is drawn there.
    if (lowest <= 0) {
        axis.zeroAtFloor = !curve.Empty();
        lowest = curve.LowestAboveZero() > 0 ? curve.LowestAboveZero() / 10 : EmptyLogFloor;
    }
    axis.floor = lowest;
    axis.low = std::pow(10.0, std::floor(std::log10(lowest)));
    // The larger of the two is used because the highest SSE is 0 when every point is 0, and that
    // has no finite logarithm.
    axis.high = std::pow(10.0, std::ceil(std::log10(std::max(highest, lowest))));
    // When all values sit on one power of ten, say 10, low and high would both be 10; raising high
    // to 100 keeps logSpan above 0.
    if (axis.high <= axis.low) axis.high = axis.low * 10;
    axis.logLow = std::log10(axis.low);
    axis.logSpan = std::log10(axis.high) - axis.logLow;
    return axis;
}

double CurveAxis::Fraction(double sse) const
{
    double fraction = 0;
    // Raising the SSE to the floor first keeps log10 away from 0. On an axis from 0.001 to 10 with
    // floor 0.005, an SSE of 0 gives (-2.30 + 3) / 4, about 0.17, so it lies above the bottom
    // edge.
    if (logarithmic)
        fraction = (std::log10(std::max(sse, floor)) - logLow) / logSpan;
    else
        fraction = (sse - low) / (high - low);
    // Finiteness is tested before clamping, since a NaN would pass through clamp unchanged; such a
    // value is drawn at the bottom.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

// --- The drawing ------------------------------------------------------------------

LiveCurve::LiveCurve(QWidget* parent, const ErrorCurve& curve) : QWidget(parent), curve_(curve)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// update() only schedules a paint, so the new scale shows once the event loop runs.
void LiveCurve::setLogarithmic(bool logarithmic)
{
    logarithmic_ = logarithmic;
    update();
}

// The SSE ticks of an axis: decades on a logarithmic one.
std::vector<double> LiveCurve::sseTicks(const CurveAxis& axis)
{
    if (!axis.logarithmic) return NiceTicks(axis.low, axis.high, 4);
    std::vector<double> ticks;
    // The allowance keeps the top decade when repeated multiplication lands just above it. Low
    // must be above 0: multiplying 0 by 10 stays at 0 and the loop would not end.
    for (double decade = axis.low; decade <= axis.high * 1.0000001; decade *= 10) ticks.push_back(decade);
    return ticks;
}

QRectF LiveCurve::plotArea(QSize size) const
{
    // Measured with the widget's font, also for a saved picture. The left margin grows with the
    // widest SSE label, so the plot area can change as the curve does.
    const QFontMetricsF metrics(font());
    double widest = 0;
    if (!curve_.Empty())
        for (const double tick : sseTicks(AxisOf(curve_, logarithmic_)))
            widest = std::max(widest, metrics.horizontalAdvance(tickText(tick)));
    const double left = widest + metrics.height() * 1.5 + 6;
    const double top = metrics.height() * 1.6;
    // Room for the epoch labels, the word "Epochs" and the note about an SSE of 0, one line each.
    const double bottom = metrics.height() * 3.4;
    // Room on the right for half of the last epoch's label.
    const double right = metrics.horizontalAdvance(QStringLiteral("0,000,000")) / 2 + 4;
    // At least 10 by 10 pixels, so a very small widget does not give a negative area.
    return {left, top, std::max(size.width() - left - right, 10.0),
            std::max(size.height() - top - bottom, 10.0)};
}

std::vector<QPointF> LiveCurve::plottedPoints(QSize size) const
{
    std::vector<QPointF> plotted;
    if (curve_.Empty()) return plotted;
    const QRectF area = plotArea(size);
    const CurveAxis axis = AxisOf(curve_, logarithmic_);
    const double first = static_cast<double>(curve_.First().Epoch);
    // At least 1, so a single point gets fraction 0 instead of 0 / 0. Epochs 10, 20 and 30 give 0,
    // 0.5 and 1.
    const double span = std::max(static_cast<double>(curve_.Last().Epoch) - first, 1.0);
    const std::vector<CurvePoint> points = curve_.Points();
    plotted.reserve(points.size());
    for (const CurvePoint& point : points)
        plotted.emplace_back(EpochX(area, (static_cast<double>(point.Epoch) - first) / span),
                             area.bottom() - axis.Fraction(point.SSE) * area.height());
    return plotted;
}

QString LiveCurve::note() const
{
    const CurveAxis axis = AxisOf(curve_, logarithmic_);
    if (!axis.zeroAtFloor) return {};
    return QStringLiteral("An SSE of 0 is drawn at %1: a logarithmic scale has no 0.")
        .arg(tickText(axis.floor));
}

void LiveCurve::paintCurve(QPainter& painter, QSize size) const
{
    const QRectF area = plotArea(size);
    painter.setPen(Qt::black);
    painter.drawText(QRectF(0, 0, size.width(), area.top()), Qt::AlignCenter,
                     QStringLiteral("Total SSE At Each Printout"));
    // Must return here: paintAxes and the axis of epochs read the curve's first and last points.
    if (curve_.Empty()) {
        painter.setPen(Qt::darkGray);
        painter.drawText(
            area, Qt::AlignCenter | Qt::TextWordWrap,
            QStringLiteral("The total SSE of each printout is drawn here while the network trains."));
        return;
    }
    const CurveAxis axis = AxisOf(curve_, logarithmic_);
    paintAxes(painter, area, axis);
    const std::vector<QPointF> points = plottedPoints(size);
    // The clip leaves two pixels around the plot so that a line along its edge is not cut. It has
    // to be undone before the note, which is drawn below the plot and would vanish.
    painter.save();
    painter.setClipRect(area.adjusted(-2, -2, 2, 2));
    // A thin line without antialiasing: the raster engine draws it about ten
    // times faster than a smoothed one, which at 25 redraws a second is the
    // difference between a few per cent of the run's speed and a tenth of it.
    painter.setPen(QPen(QColor(0, 0, 160), 1));
    // One point makes no line, so the first printout is shown as a small circle.
    if (points.size() == 1)
        painter.drawEllipse(points.front(), 2.5, 2.5);
    else
        painter.drawPolyline(points.data(), static_cast<int>(points.size()));
    painter.restore();
    const QString line = note();
    if (!line.isEmpty()) {
        painter.setPen(Qt::darkRed);
        painter.drawText(QRectF(4, size.height() - QFontMetricsF(font()).height() * 1.3, size.width() - 8,
                                QFontMetricsF(font()).height() * 1.2),
                         Qt::AlignLeft | Qt::AlignVCenter, line);
    }
}

void LiveCurve::paintAxes(QPainter& painter, const QRectF& area, const CurveAxis& axis) const
{
    const double lineHeight = QFontMetricsF(font()).height();
    painter.setPen(QColor(220, 220, 220));
    const std::vector<double> ticks = sseTicks(axis);
    // At most about six labels: every second or third decade of a wide log scale.
    const std::size_t every = ticks.size() > 7 ? (ticks.size() + 5) / 6 : 1;
    for (std::size_t index = 0; index < ticks.size(); ++index) {
        const double y = area.bottom() - axis.Fraction(ticks[index]) * area.height();
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
        // Every tick has its grid line, but only some have a label. With 13 decades, every is (13
        // + 5) / 6 = 3, so the ticks 0, 3, 6, 9 and 12 are labelled.
        if (index % every != 0) continue;
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, y - lineHeight / 2, area.left() - 4, lineHeight),
                         Qt::AlignRight | Qt::AlignVCenter, tickText(ticks[index]));
    }
    const double first = static_cast<double>(curve_.First().Epoch);
    // The same minimum span of 1 as in plottedPoints; if the two differed, the epoch grid would no
    // longer match the points.
    const double last = std::max(static_cast<double>(curve_.Last().Epoch), first + 1);
    for (const double epoch : NiceTicks(first, last, 3)) {
        const double x = EpochX(area, (epoch - first) / (last - first));
        painter.setPen(QColor(220, 220, 220));
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(Qt::black);
        painter.drawText(QRectF(x - 50, area.bottom() + 2, 100, lineHeight), Qt::AlignCenter,
                         epochText(epoch));
    }
    painter.setPen(Qt::black);
    // The frame comes after the grid so that the grey lines do not paint over it.
    painter.drawRect(area);
    painter.drawText(QRectF(area.left(), area.bottom() + lineHeight + 2, area.width(), lineHeight),
                     Qt::AlignCenter, QStringLiteral("Epochs"));
    painter.save();
    // The origin moves to the middle of the left margin's text before turning, so the text
    // rectangle is centred on 0. After the quarter turn its width runs up the plot, hence the
    // area's height as width.
    painter.translate(lineHeight * 0.6, area.center().y());
    painter.rotate(-90);
    painter.drawText(QRectF(-area.height() / 2, -lineHeight / 2, area.height(), lineHeight), Qt::AlignCenter,
                     axis.logarithmic ? QStringLiteral("Total SSE (logarithmic)")
                                      : QStringLiteral("Total SSE"));
    painter.restore();
}

void LiveCurve::paintEvent(QPaintEvent*)
{
    ++paintCount_;
    QPainter painter(this);
    // The background is filled here, as paintCurve draws only on top of what is there.
    painter.fillRect(rect(), Qt::white);
    paintCurve(painter, size());
}

// --- The panel ------------------------------------------------------------------

LiveCurvePanel::LiveCurvePanel(QWidget* parent, const ErrorCurve& curve, const PageServices& services)
    : QWidget(parent), services_(services)
{
    setObjectName(QStringLiteral("LiveCurvePanel"));
    toggle_ = new QToolButton(this);
    toggle_->setObjectName(QStringLiteral("CurveToggle"));
    toggle_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    toggle_->setFixedWidth(16);

    body_ = new QWidget(this);
    body_->setObjectName(QStringLiteral("LiveCurveBody"));
    body_->setFixedWidth(BodyWidth);
    canvas_ = new LiveCurve(body_, curve);
    canvas_->setObjectName(QStringLiteral("LiveCurve"));
    logScale_ = new QCheckBox(QStringLiteral("Logarithmic Scale"), body_);
    logScale_->setObjectName(QStringLiteral("LogScaleCheck"));
    logScale_->setToolTip(QStringLiteral("Draw the total SSE on a logarithmic scale, so that the late, small "
                                         "changes show as well as the early ones."));
    savePicture_ = new QPushButton(QStringLiteral("Save Picture..."), body_);
    savePicture_->setObjectName(QStringLiteral("SaveCurvePicture"));
    // Without a file service there is no way to save, so the button stays disabled; setRunning
    // keeps to the same condition.
    savePicture_->setEnabled(services_.files != nullptr);

    auto* controls = new QHBoxLayout;
    controls->addWidget(logScale_);
    controls->addStretch(1);
    controls->addWidget(savePicture_);
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(4, 10, 10, 10);
    bodyLayout->addWidget(canvas_, 1);
    bodyLayout->addLayout(controls);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toggle_);
    layout->addWidget(body_);

    // Restored before the signals are connected, so nothing is written back, and with setVisible
    // directly, so the window is not resized. With nothing remembered the curve is shown on a
    // linear scale.
    if (services_.memory != nullptr) {
        body_->setVisible(services_.memory->choice(ShownKey).value_or(true));
        const bool logarithmic = services_.memory->choice(LogarithmicKey).value_or(false);
        logScale_->setChecked(logarithmic);
        canvas_->setLogarithmic(logarithmic);
    }
    showToggleState();
    connect(toggle_, &QToolButton::clicked, this, &LiveCurvePanel::toggle);
    connect(logScale_, &QCheckBox::toggled, this, &LiveCurvePanel::chooseScale);
    connect(savePicture_, &QPushButton::clicked, this, &LiveCurvePanel::savePicture);
}

// isHidden, not isVisible: the panel's own window may not be shown yet.
bool LiveCurvePanel::curveShown() const { return !body_->isHidden(); }

// The window grows or shrinks by the curve's width, so the page beside keeps its room.
void LiveCurvePanel::setCurveShown(bool shown)
{
    // A repeated call must stop here, or the window would be resized a second time for the same
    // state.
    if (shown == curveShown()) return;
    body_->setVisible(shown);
    showToggleState();
    QWidget* page = window();
    // A panel that is its own window is not resized, nor is a maximised or full-screen one.
    // Otherwise a window 900 wide becomes 540 when the curve is hidden and 900 again when it is
    // shown.
    if (page != this && !page->isMaximized() && !page->isFullScreen()) {
        const int change = shown ? BodyWidth : -BodyWidth;
        page->resize(page->width() + change, page->height());
    }
    if (services_.memory != nullptr) services_.memory->rememberChoice(ShownKey, shown);
}

void LiveCurvePanel::toggle() { setCurveShown(!curveShown()); }

// Reads the body's state, so it has to be called after each change of visibility.
void LiveCurvePanel::showToggleState()
{
    toggle_->setArrowType(curveShown() ? Qt::RightArrow : Qt::LeftArrow);
    toggle_->setToolTip(curveShown() ? QStringLiteral("Hide the error curve")
                                     : QStringLiteral("Show the error curve"));
}

void LiveCurvePanel::redraw()
{
    // A hidden curve needs no update: showing it again makes Qt paint it from the points present
    // by then.
    if (curveShown()) canvas_->update();
}

void LiveCurvePanel::setRunning(bool running)
{
    // Both conditions are combined so that the end of a run does not enable the button where there
    // is no file service.
    savePicture_->setEnabled(!running && services_.files != nullptr);
}

void LiveCurvePanel::chooseScale(bool logarithmic)
{
    canvas_->setLogarithmic(logarithmic);
    if (services_.memory != nullptr) services_.memory->rememberChoice(LogarithmicKey, logarithmic);
}

void LiveCurvePanel::savePicture()
{
    if (services_.files == nullptr) return;
    // The larger of canvas and size hint in each direction: a canvas of 346 by 250 is saved at 346
    // by 300.
    const QSize size = canvas_->size().expandedTo(canvas_->sizeHint());
    // The picture is drawn by the canvas itself, with the scale chosen at that moment, but at the
    // size captured here, whatever the widget's own size.
    const Picture picture{size, [this, size](QPainter& painter) { canvas_->paintCurve(painter, size); },
                          QStringLiteral("Total SSE At Each Printout")};
    savePictureAs(window(), *services_.files, services_.messages, picture, QStringLiteral("error-curve"));
}

}   // namespace tolvane
