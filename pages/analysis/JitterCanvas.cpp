/*
 * Turns drawing calls in logical plot units into pixels on an image, and copies that image to the
 * window when it is painted. A drawing call updates the step list and then the image; renderAll()
 * rebuilds the image when the widget's size or pixel ratio no longer matches it. The origin in
 * left_ and top_ and the text position are shared by live drawing and by replay of the list, so
 * steps must be replayed in order. Band marks stay out of both list and image and are painted
 * last, over the finished picture.
 */
#include "JitterCanvas.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

QFont plotFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(14.25);
    font.setBold(true);
    return font;
}

}   // namespace

JitterCanvas::JitterCanvas(QWidget* parent) : QWidget(parent)
{
    setFont(plotFont());
    // paintEvent() covers the exposed area from the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize JitterCanvas::sizeHint() const { return {600, 330}; }

// Maps logical units to widget coordinates, not device pixels. On a 600 x 330 widget with the
// origin at (-250, -500), x = 500 gives (500 + 250) * 600 / 1500 = 300.
QPointF JitterCanvas::toWidget(double x, double y) const
{
    return {(x - left_) * width() / LogicalWidth, (y - top_) * height() / LogicalHeight};
}

// The size is compared with the same rounded product renderAll() creates the image with, so a
// fractional ratio still matches: 600 x 330 at 1.5 needs 900 x 495. The ratio is tested too, which
// catches a move to a screen of another scale.
bool JitterCanvas::imageFitsWidget() const
{
    return !image_.isNull() && image_.size() == size() * devicePixelRatioF()
        && image_.devicePixelRatio() == devicePixelRatioF();
}

// Draws the whole list afresh on an image of the widget's size.
void JitterCanvas::renderAll()
{
    const double ratio = devicePixelRatioF();
    QImage fresh(size() * ratio, QImage::Format_RGB32);
    fresh.setDevicePixelRatio(ratio);
    if (retained_ || image_.isNull()) {
        fresh.fill(Qt::white);
        image_ = fresh;
        QPainter painter(&image_);
        for (const DrawingOp& op : ops_.Ops()) renderOp(painter, op);
        painter.end();
        // The dots are set after the painter has ended, as setDot() writes to the image directly.
        // Drawing them out of order changes nothing: text, lines and dots are all black, and
        // Clear() drops the steps before it.
        for (const DrawingOp& op : ops_.Ops())
            if (op.kind == DrawingOp::Kind::Point) setDot(op.x1, op.y1);
    } else {
        QPainter painter(&fresh);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), image_);
        painter.end();
        image_ = fresh;
    }
}

// Carries out one step; TopLeft and TextPosition draw nothing but change the members that later
// steps read. Points are left to the caller, in renderAll() as in paintPicture().
void JitterCanvas::renderOp(QPainter& painter, const DrawingOp& op)
{
    painter.setPen(QPen(Qt::black, 1));
    switch (op.kind) {
    case DrawingOp::Kind::TopLeft:
        left_ = op.x1;
        top_ = op.y1;
        break;
    case DrawingOp::Kind::Clear:
        painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size())), Qt::white);
        break;
    case DrawingOp::Kind::TextPosition:
        textX_ = op.x1;
        textY_ = op.y1;
        break;
    case DrawingOp::Kind::Text: {
        painter.setFont(font());
        const QPointF at = toWidget(textX_, textY_);
        // drawText() takes the baseline, so the ascent is added to make the text position the
        // top-left corner. The font has to be set before its metrics are read.
        painter.drawText(at + QPointF(0, painter.fontMetrics().ascent()), QString::fromStdString(op.text));
        break;
    }
    case DrawingOp::Kind::Line:
        painter.drawLine(toWidget(op.x1, op.y1), toWidget(op.x2, op.y2));
        break;
    case DrawingOp::Kind::Point:
        break;   // set pixel by pixel: setDot
    }
}

// A dot is one logical pixel: the device pixels under it are set directly,
// as a painter per dot would make "Darken" on a large problem slow.
void JitterCanvas::setDot(double x, double y)
{
    const double ratio = image_.devicePixelRatio();
    const QPointF at = toWidget(x, y) * ratio;
    const int left = static_cast<int>(std::floor(at.x()));
    const int top = static_cast<int>(std::floor(at.y()));
    // A ratio of 1 gives a single device pixel, 1.5 rounds to a 2 x 2 square. The loops clip the
    // square to the image, since setPixel() must not be given a position outside it.
    const int side = std::max(1, static_cast<int>(std::lround(ratio)));
    for (int row = std::max(top, 0); row < std::min(top + side, image_.height()); ++row)
        for (int column = std::max(left, 0); column < std::min(left + side, image_.width()); ++column)
            image_.setPixel(column, row, qRgb(0, 0, 0));
}

void JitterCanvas::drawOnImage(const DrawingOp& op)
{
    if (!imageFitsWidget()) renderAll();
    QPainter painter(&image_);
    renderOp(painter, op);
    painter.end();
    update();
}

void JitterCanvas::SetTopLeft(double left, double top)
{
    ops_.SetTopLeft(left, top);
    left_ = left;
    top_ = top;
}

void JitterCanvas::Clear()
{
    // Nothing before a clear can show again: the list starts over.
    ops_.Forget();
    // Set before renderAll() below, so that a wrongly sized image is rebuilt from the short new
    // list and not by scaling the old picture.
    retained_ = true;
    // Forgetting the list also dropped its origin, which a replay needs to place the steps that
    // follow.
    ops_.SetTopLeft(left_, top_);
    ops_.Clear();
    bandMarks_.clear();
    if (!imageFitsWidget()) renderAll();
    image_.fill(Qt::white);
    update();
}

void JitterCanvas::SetTextPosition(double x, double y)
{
    ops_.SetTextPosition(x, y);
    textX_ = x;
    textY_ = y;
}

void JitterCanvas::PrintText(const std::string& text)
{
    ops_.PrintText(text);
    drawOnImage(ops_.Ops().back());
}

void JitterCanvas::DrawLine(double x1, double y1, double x2, double y2)
{
    ops_.DrawLine(x1, y1, x2, y2);
    drawOnImage(ops_.Ops().back());
}

void JitterCanvas::SetPoint(double x, double y)
{
    // Done before the point is recorded, so the image already holds every earlier dot at the right
    // size if the list is given up just below.
    if (!imageFitsWidget()) renderAll();
    if (retained_) {
        ops_.SetPoint(x, y);
        // With 10,000 patterns a new plot takes 20 steps and 10,000 dots, and each "Darken" adds
        // 250,001 steps, so the sixteenth press passes the limit.
        if (ops_.Ops().size() > MaxRetainedOps) {
            retained_ = false;
            ops_.Forget();
        }
    }
    setDot(x, y);
    update();
}

void JitterCanvas::paintEvent(QPaintEvent* event)
{
    if (!imageFitsWidget()) renderAll();
    QPainter painter(this);
    // The source rectangle is in image pixels, the target in widget units: at ratio 2, an exposed
    // 100 x 50 area at (10, 10) is read as 200 x 100 from (20, 20).
    painter.drawImage(event->rect(), image_,
                      QRectF(QPointF(event->rect().topLeft()) * image_.devicePixelRatio(),
                             QSizeF(event->rect().size()) * image_.devicePixelRatio()));
    paintBandMarks(painter);
}

// Replays the list on the given painter in widget coordinates, going through renderOp(), so it
// sets the origin and text position again as it runs.
void JitterCanvas::paintPicture(QPainter& painter)
{
    if (!retained_) {
        painter.drawImage(QRectF(QPointF(0, 0), QSizeF(size())), image_);
    } else {
        for (const DrawingOp& op : ops_.Ops()) {
            if (op.kind == DrawingOp::Kind::Point)
                painter.fillRect(QRectF(toWidget(op.x1, op.y1), QSizeF(1, 1)), Qt::black);
            else
                renderOp(painter, op);
        }
    }
    paintBandMarks(painter);
}

void JitterCanvas::setBandMarks(std::vector<BandMark> marks)
{
    bandMarks_ = std::move(marks);
    update();
}

// Just below the lowest dots (y 1000): a span per band, in two alternating
// colours so that neighbours stay apart, at least three pixels wide so that
// a band of one activity shows, numbered where the number fits above the
// bottom edge (1060).
void JitterCanvas::paintBandMarks(QPainter& painter) const
{
    if (bandMarks_.empty()) return;
    const QColor colours[] = {QColor(0, 102, 204), QColor(230, 115, 0)};
    QFont numberFont = font();
    numberFont.setPointSizeF(7.5);
    numberFont.setBold(false);
    painter.setFont(numberFont);
    const double top = toWidget(0, 1004).y() + 1;
    const double bottom = top + 4;
    const double edge = toWidget(0, 1060).y();
    // At a height of 330 the spans end near 323, leaving about 7 pixels for a number.
    const bool numbersFit = edge - bottom >= painter.fontMetrics().height();
    for (std::size_t b = 0; b < bandMarks_.size(); ++b) {
        const double left = toWidget(1000 * bandMarks_[b].low, 0).x();
        const double right = toWidget(1000 * bandMarks_[b].high, 0).x();
        const double middle = (left + right) / 2;
        // On a 600 wide canvas a band from 0.20 to 0.25 spans 180 to 200; one with low equal to
        // high gets 1.5 pixels either side of its place.
        const double half = std::max((right - left) / 2, 1.5);
        painter.fillRect(QRectF(QPointF(middle - half, top), QPointF(middle + half, bottom)), colours[b % 2]);
        if (!numbersFit) continue;
        painter.setPen(colours[b % 2]);
        painter.drawText(QRectF(QPointF(middle - 20, bottom), QPointF(middle + 20, edge)),
                         Qt::AlignHCenter | Qt::AlignTop, QString::number(b + 1));
    }
}

void JitterCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    renderAll();
}

}   // namespace tolvane
