/*
 * Shows how one output unit responds as one or two inputs vary, as a coloured map or, for a single
 * input, as a curve. The page checks the typed choice, keeps it in choice_, evaluates a Surface
 * from the network and hands both to the canvas, which draws them on the next repaint. The canvas
 * also reads patterns and hit levels straight from the shared NetworkState while painting, so its
 * picture combines a stored surface with current state. Saving a picture goes through the same
 * painting code as the screen.
 */
#include "SurfacePage.h"

#include "ChosenNumber.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PictureFile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10770, 7305);
constexpr double Margin = 36;

// 0 blue, 0.5 white, 1 red: the two desired outputs apart at a glance.
QColor activityColour(double activity)
{
    // Infinities and NaN become 0.5, hence white, before the clamp, which would let a NaN through
    // to lround.
    const double a = std::clamp(std::isfinite(activity) ? activity : 0.5, 0.0, 1.0);
    if (a < 0.5) {
        // Red and green rise together towards white: 0.25 gives 127.5, rounded to (128, 128, 255).
        const int level = static_cast<int>(std::lround(255 * a * 2));
        return {level, level, 255};
    }
    // The mirror of the blue half: 0.5 gives 255 and so plain white, where the halves meet, and
    // 0.75 gives (255, 128, 128).
    const int level = static_cast<int>(std::lround(255 * (1 - a) * 2));
    return {255, level, level};
}

}   // namespace

// Draws a surface and the patterns in a square plot area with its axes.
class SurfaceCanvas : public QWidget {
public:
    // Keeps a reference to the state, not a copy, so the state has to outlive the canvas.
    SurfaceCanvas(QWidget* parent, const NetworkState& state) : QWidget(parent), state_(state)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    // Surface and choice are replaced together because the axis titles and the pattern positions
    // come from the choice while the colours come from the surface. A Surface without values
    // clears the plot.
    void setSurface(Surface surface, const SurfaceChoice& choice)
    {
        surface_ = std::move(surface);
        choice_ = choice;
        update();
    }
    const Surface& surface() const { return surface_; }

    // The order matters, as later steps paint over earlier ones: the map's cells would otherwise
    // cover the frame and the circles. It leaves the background alone, since paintEvent fills that
    // for the screen and savePicture calls this method directly.
    void paintPlot(QPainter& painter) const
    {
        if (surface_.values.empty()) return;
        const QRectF area = plotArea();
        if (surface_.rows > 1)
            paintMap(painter, area);
        else
            paintCurve(painter, area);
        paintAxes(painter, area);
        paintPatterns(painter, area);
    }

    QSize sizeHint() const override { return {600, 400}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        paintPlot(painter);
    }

private:
    QRectF plotArea() const
    {
        // A canvas of 600 by 400 gives a side of 400 - 72 = 328 and an area from (44, 18) to (372,
        // 346), with room to the left and below for the numbers and titles. The floor of 10 keeps
        // the size positive in a tiny window.
        const double side = std::min(width(), height()) - 2 * Margin;
        return {Margin + 8, Margin / 2, std::max(side, 10.0), std::max(side, 10.0)};
    }

    // The value at a fraction of the vertical axis. A curve's axis shows activity from 0 to 1, so
    // there the fraction is the value itself.
    double yRangeAt(double fraction) const
    {
        return surface_.rows > 1 ? surface_.y.low + (surface_.y.high - surface_.y.low) * fraction : fraction;
    }

    // Scales a point from input units to pixels. Painter coordinates grow downwards, so the height
    // is taken off the bottom: on a curve, 0.25 in an area 328 high ending at 346 lands at 346 -
    // 82 = 264. Points outside the ranges are not clamped and fall outside the area. The ranges
    // must not be empty, as their widths are divisors.
    QPointF toArea(const QRectF& area, double x, double y) const
    {
        const double fx = (x - surface_.x.low) / (surface_.x.high - surface_.x.low);
        const SurfaceRange yRange = surface_.rows > 1 ? surface_.y : SurfaceRange{0, 1};
        const double fy = (y - yRange.low) / (yRange.high - yRange.low);
        return {area.left() + fx * area.width(), area.bottom() - fy * area.height()};
    }

    void paintMap(QPainter& painter, const QRectF& area) const
    {
        // Samples lie on the edges of the area, so there is one gap fewer than there are columns:
        // 5 columns on 328 pixels stand 82 apart. This needs at least two columns and two rows;
        // paintPlot comes here only with more than one row.
        const double cellWidth = area.width() / (surface_.columns - 1);
        const double cellHeight = area.height() / (surface_.rows - 1);
        for (int row = 0; row < surface_.rows; ++row)
            for (int column = 0; column < surface_.columns; ++column) {
                // Row 0 holds the low end of the vertical input and so goes at the bottom.
                const QPointF centre(area.left() + column * cellWidth, area.bottom() - row * cellHeight);
                const QRectF cell(centre - QPointF(cellWidth / 2, cellHeight / 2),
                                  QSizeF(cellWidth, cellHeight));
                // Cells are centred on their samples, so those along the border reach half outside
                // the area and are cut back to it.
                painter.fillRect(cell.intersected(area), activityColour(surface_.At(column, row)));
            }
        // Contours where an output's error reaches the hit criterion.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 1.5));
        for (const double level : HitLevels(state_))
            for (const ContourSegment& segment : ContourSegments(surface_, level))
                painter.drawLine(toArea(area, segment.from.x, segment.from.y),
                                 toArea(area, segment.to.x, segment.to.y));
        // Puts back the pen and render hint that were set for the contours.
        painter.restore();
    }

    void paintCurve(QPainter& painter, const QRectF& area) const
    {
        painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
        // A curve's vertical axis is the activity itself, so a hit level is a straight line across
        // here instead of a contour.
        for (const double level : HitLevels(state_))
            painter.drawLine(toArea(area, surface_.x.low, level), toArea(area, surface_.x.high, level));
        QPainterPath curve;
        for (int column = 0; column < surface_.columns; ++column) {
            const QPointF point =
                toArea(area, surface_.x.At(column, surface_.columns), surface_.At(column, 0));
            // Without the move the path would start at the painter's origin and draw a stray line
            // to the first sample.
            if (column == 0)
                curve.moveTo(point);
            else
                curve.lineTo(point);
        }
        painter.setPen(QPen(Qt::black, 2));
        painter.drawPath(curve);
    }

    void paintAxes(QPainter& painter, const QRectF& area) const
    {
        painter.setPen(Qt::black);
        painter.drawRect(area);
        // Four significant digits keep the numbers short enough for their boxes: 0.33333 is shown
        // as 0.3333.
        const auto number = [](double value) { return QString::number(value, 'g', 4); };
        const double textWidth = 60;
        painter.drawText(QRectF(area.left() - textWidth / 2, area.bottom() + 2, textWidth, 16),
                         Qt::AlignCenter, number(surface_.x.low));
        painter.drawText(QRectF(area.right() - textWidth / 2, area.bottom() + 2, textWidth, 16),
                         Qt::AlignCenter, number(surface_.x.high));
        painter.drawText(QRectF(area.left(), area.bottom() + 2, area.width(), 16), Qt::AlignCenter,
                         QStringLiteral("Input %1").arg(choice_.xInput));
        painter.drawText(QRectF(0, area.bottom() - 8, area.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         number(yRangeAt(0)));
        painter.drawText(QRectF(0, area.top() - 8, area.left() - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         number(yRangeAt(1)));
        painter.save();
        // With the origin moved beside the axis and turned a quarter, the text reads upwards. The
        // rectangle's width therefore runs along the height of the area, and it is centred on the
        // new origin. The restore afterwards matters, since the patterns are drawn next in
        // unturned coordinates.
        painter.translate(area.left() - 14, area.center().y());
        painter.rotate(-90);
        painter.drawText(QRectF(-area.height() / 2, -8, area.height(), 16), Qt::AlignCenter,
                         surface_.rows > 1 ? QStringLiteral("Input %1").arg(choice_.yInput)
                                           : QStringLiteral("Output %1").arg(choice_.output));
        painter.restore();
    }

    // Each pattern at its inputs (a curve: at its desired output), filled in
    // the colour of its desired output.
    void paintPatterns(QPainter& painter, const QRectF& area) const
    {
        painter.setPen(QPen(Qt::black, 1.5));
        for (int p = 1; p <= state_.NumPatterns; ++p) {
            const double desired = state_.DesiredOutputs(p, choice_.output);
            // With two inputs the height is the pattern's second input; on a curve it is the
            // desired output, so a circle's distance from the line shows how far the response is
            // off, provided the held inputs match that pattern's.
            const double y = surface_.rows > 1 ? state_.InputPatterns(p, choice_.yInput) : desired;
            painter.setBrush(activityColour(desired));
            painter.drawEllipse(toArea(area, state_.InputPatterns(p, choice_.xInput), y), 5, 5);
        }
        // The fill is taken off again so that shapes drawn later with this painter stay hollow.
        painter.setBrush(Qt::NoBrush);
    }

    const NetworkState& state_;
    Surface surface_;
    // The choice surface_ was evaluated for; the page keeps its own in choice_ and passes it along
    // with each new surface.
    SurfaceChoice choice_;
};

SurfacePage::SurfacePage(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state)
{
    setWindowTitle(QStringLiteral("Decision Surface Of The Network"));
    createControls();
    createLayout();
    connect(draw_, &QPushButton::clicked, this, &SurfacePage::drawChosen);
    connect(savePicture_, &QPushButton::clicked, this, &SurfacePage::savePicture);
    connect(close_, &QPushButton::clicked, this, &SurfacePage::unload);
}

// The canvas holds the one stored surface; the page has no copy of its own.
const Surface& SurfacePage::surface() const { return canvas_->surface(); }

void SurfacePage::createControls()
{
    QWidget* page = content();
    choiceLabel_ = makeLabel(page, QStringLiteral("SurfaceChoiceLabel"),
                             QStringLiteral("Output unit, input across, input up (0: a curve), pattern whose "
                                            "values hold the other inputs:"));
    outputBox_ = makeNumberBox(page, QStringLiteral("OutputBox"), QStringLiteral("1"), 4);
    xInputBox_ = makeNumberBox(page, QStringLiteral("XInputBox"), QStringLiteral("1"), 4);
    yInputBox_ = makeNumberBox(page, QStringLiteral("YInputBox"), QStringLiteral("2"), 4);
    heldPatternBox_ = makeNumberBox(page, QStringLiteral("HeldPatternBox"), QStringLiteral("1"), 4);
    draw_ = makeButton(page, QStringLiteral("DrawSurface"), QStringLiteral("Draw"));
    draw_->setDefault(true);
    canvas_ = new SurfaceCanvas(page, state_);
    canvas_->setObjectName(QStringLiteral("SurfaceCanvas"));
    legend_ =
        makeLabel(page, QStringLiteral("SurfaceLegend"),
                  QStringLiteral("Blue: activity 0, white: 0.5, red: 1. Black lines: where an output's "
                                 "error reaches the hit criterion. Circles: the patterns, filled by their "
                                 "desired output."));
    savePicture_ = makeButton(page, QStringLiteral("SavePicture"), QStringLiteral("Save Picture..."));
    // Without a file service there is nowhere to save to; savePicture checks the same condition
    // again before it uses the service.
    savePicture_->setEnabled(services().files != nullptr);
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
}

void SurfacePage::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(32, 20, 32, 16);
    page->setSpacing(8);
    auto* choice = new QHBoxLayout;
    choice->addWidget(choiceLabel_, 1);
    // The boxes follow the order in which choiceLabel_ names them, which is what tells the user
    // which box is which.
    for (QWidget* box : {outputBox_, xInputBox_, yInputBox_, heldPatternBox_}) choice->addWidget(box);
    choice->addWidget(draw_);
    page->addLayout(choice);
    page->addWidget(canvas_, 1);
    page->addWidget(legend_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(savePicture_);
    bottom->addWidget(close_);
    page->addLayout(bottom);
}

// The second input by default only where there is one.
void SurfacePage::onLoad()
{
    // The box and choice_ have to agree, because the first drawing is made from choice_ without
    // reading the boxes.
    if (state_.NumInputs < 2) yInputBox_->setText(QStringLiteral("0"));
    choice_.yInput = state_.NumInputs < 2 ? 0 : 2;
    redraw();
}

// Evaluates again on activation, so training done while another page was in front shows up here.
void SurfacePage::onActivate() { redraw(); }

// Reads the four boxes in turn and stops at the first that does not fit, with a message and an
// empty result. It fills a copy, so a refused entry leaves choice_ and the drawing as they were.
std::optional<SurfaceChoice> SurfacePage::chosenSurface()
{
    SurfaceChoice choice = choice_;
    const auto refuse = [this](const QString& what, int last) {
        messages().messageBox(QStringLiteral("Type %1 from 1 to %2.").arg(what).arg(last),
                              MessageIcon::Exclamation);
        return std::nullopt;
    };
    const std::optional<int> output = chosenNumber(outputBox_->text(), state_.NumOutputs);
    if (!output) return refuse(QStringLiteral("an output unit"), state_.NumOutputs);
    const std::optional<int> x = chosenNumber(xInputBox_->text(), state_.NumInputs);
    if (!x) return refuse(QStringLiteral("an input across"), state_.NumInputs);
    const QString yText = yInputBox_->text().trimmed();
    // 0 is accepted apart from chosenNumber, as it stands for a curve and not for an input;
    // trimming lets a 0 with spaces around it count too.
    const std::optional<int> y =
        yText == QStringLiteral("0") ? std::optional<int>(0) : chosenNumber(yText, state_.NumInputs);
    // One input cannot take two values at once, so the same number for both directions is refused.
    // The test for an empty y comes first because the comparison dereferences it.
    if (!y || *y == *x) {
        messages().messageBox(
            QStringLiteral("Type an input up other than the input across, from 1 to %1, or 0 "
                           "for a curve.")
                .arg(state_.NumInputs),
            MessageIcon::Exclamation);
        return std::nullopt;
    }
    const std::optional<int> held = chosenNumber(heldPatternBox_->text(), state_.NumPatterns);
    if (!held) return refuse(QStringLiteral("a pattern"), state_.NumPatterns);
    choice.output = *output;
    choice.xInput = *x;
    choice.yInput = *y;
    choice.heldPattern = *held;
    return choice;
}

void SurfacePage::drawChosen()
{
    const std::optional<SurfaceChoice> choice = chosenSurface();
    if (!choice) return;
    choice_ = *choice;
    redraw();
}

// The last choice, on the network as it is now; a choice the network no
// longer has (a new problem of fewer units) is not drawn.
void SurfacePage::redraw()
{
    // A yInput of 0 passes this test, so a curve is still drawn. Otherwise an empty surface
    // replaces the old one, so that no drawing of the former network is left standing.
    if (state_.NumOutputs < 1 || state_.NumInputs < 1 || state_.NumPatterns < 1
        || choice_.output > state_.NumOutputs || choice_.xInput > state_.NumInputs
        || choice_.yInput > state_.NumInputs || choice_.heldPattern > state_.NumPatterns) {
        canvas_->setSurface({}, choice_);
        return;
    }
    Surface surface = EvaluateSurface(state_, choice_);
    // The fault has to be read before the surface is moved into the canvas below. The surface is
    // handed on after a fault as well, and if it has no values the plot is left blank.
    if (surface.fault)
        messages().messageBox(QString::fromStdString(surface.fault->Describe()), MessageIcon::Exclamation);
    canvas_->setSurface(std::move(surface), choice_);
}

void SurfacePage::savePicture()
{
    if (services().files == nullptr) return;
    // The picture takes the canvas's current size because plotArea works from the widget's own
    // width and height, whatever painter is passed in.
    const Picture picture{canvas_->size(), [this](QPainter& painter) { canvas_->paintPlot(painter); },
                          windowTitle()};
    savePictureAs(this, *services().files, messages(), picture, QStringLiteral("decision-surface"));
}

}   // namespace tolvane
