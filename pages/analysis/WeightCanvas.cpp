/*
 * Every position is worked out from the widget's current size each time it is needed, so a resize
 * leaves no stored geometry to refresh. cellSide picks one side for all tables, tableLeft and
 * cellRect build on it, and both painting and describeAt go through cellRect, which keeps the
 * square named under the pointer the same as the one drawn there. setTables replaces the data and
 * schedules a repaint. The mouse handlers turn a hit into a tooltip and the pointedAt signal.
 */
#include "WeightCanvas.h"

#include "ActivityBands.h"

#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace tolvane {

namespace {

constexpr double LabelWidth = 56;      // the row labels left of the cells
constexpr double TitleHeight = 22;     // a table's title line
constexpr double HeadingHeight = 18;   // its column labels
constexpr double TableGap = 24;
constexpr double LargestCell = 44;
constexpr double SmallestCell = 12;

const QColor CellColour(160, 160, 160);

}   // namespace

WeightCanvas::WeightCanvas(QWidget* parent) : QWidget(parent)
{
    // Without tracking, Qt delivers move events only while a button is held, and hovering over a
    // square would tell nothing.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize WeightCanvas::sizeHint() const { return {600, 400}; }

void WeightCanvas::setTables(std::vector<WeightTable> tables)
{
    tables_ = std::move(tables);
    update();
}

// The tables stand side by side, each its row labels and then its cells.
double WeightCanvas::cellSide() const
{
    // The tables share one height but add up in width, hence the largest row count and the sum of
    // columns. Starting at 1 keeps the division by rows defined when there are no tables.
    std::size_t rows = 1;
    std::size_t columns = 0;
    for (const WeightTable& table : tables_) {
        rows = std::max(rows, table.rowLabels.size());
        columns += table.columnLabels.size();
    }
    // Two tables in a 600 by 400 widget take 160 pixels for labels and gaps. With 5 rows and 20
    // columns in all, byHeight is 360 / 5 = 72 and byWidth 440 / 20 = 22, so the side is 22. With
    // 7 columns both exceed 44 and the side stays at 44. The lower bound holds even when the
    // tables then need more room than the widget has.
    const double fixed = static_cast<double>(tables_.size()) * (LabelWidth + TableGap);
    const double byHeight = (height() - TitleHeight - HeadingHeight) / static_cast<double>(rows);
    const double byWidth = (width() - fixed) / static_cast<double>(std::max<std::size_t>(columns, 1));
    return std::clamp(std::min(byHeight, byWidth), SmallestCell, LargestCell);
}

double WeightCanvas::tableLeft(std::size_t table) const
{
    // Adds the full widths of the tables before this one: with a side of 20 and three columns in
    // table 0, table 1 starts at 56 + 24 + 60 = 140.
    double left = 0;
    for (std::size_t t = 0; t < table; ++t)
        left += LabelWidth + TableGap + cellSide() * static_cast<double>(tables_[t].columnLabels.size());
    return left;
}

QRectF WeightCanvas::cellRect(std::size_t table, const WeightSquare& square) const
{
    const double side = cellSide();
    return {tableLeft(table) + LabelWidth + side * square.column,
            TitleHeight + HeadingHeight + side * square.row, side, side};
}

std::optional<QString> WeightCanvas::describeAt(QPointF point) const
{
    // The whole grey cell counts as a hit, so a weight of zero, whose mark has no size, can still
    // be pointed at. QRectF::contains includes the edges, so a point on a shared border goes to
    // the square that comes first. The labels are indexed by the square's own row and column, so
    // both lists must cover every square.
    for (std::size_t t = 0; t < tables_.size(); ++t)
        for (const WeightSquare& square : tables_[t].squares)
            if (cellRect(t, square).contains(point))
                return QStringLiteral("%1 to %2: %3")
                    .arg(QString::fromStdString(tables_[t].rowLabels[static_cast<std::size_t>(square.row)]),
                         QString::fromStdString(
                             tables_[t].columnLabels[static_cast<std::size_t>(square.column)]),
                         QString::fromStdString(ExactText(square.value)));
    return std::nullopt;
}

// A column label too wide for its cell shows its number alone (the title
// says which units the columns are); pointing at a square names it in full.
void WeightCanvas::paintTable(QPainter& painter, std::size_t t) const
{
    const WeightTable& table = tables_[t];
    const double side = cellSide();
    const double left = tableLeft(t);
    painter.setPen(Qt::black);
    // The title may run on into the gap after its table, which gives narrow tables more room for
    // it.
    painter.drawText(QRectF(left + LabelWidth, 0,
                            side * static_cast<double>(table.columnLabels.size()) + TableGap, TitleHeight),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(table.title));
    for (std::size_t c = 0; c < table.columnLabels.size(); ++c) {
        QString label = QString::fromStdString(table.columnLabels[c]);
        // The labels are numbered from 1 and c from 0, hence c + 1. The width is measured in the
        // painter's current font, so the font must be set before this runs.
        if (painter.fontMetrics().horizontalAdvance(label) > side - 2) label = QString::number(c + 1);
        painter.drawText(
            QRectF(left + LabelWidth + side * static_cast<double>(c), TitleHeight, side, HeadingHeight),
            Qt::AlignCenter, label);
    }
    for (std::size_t r = 0; r < table.rowLabels.size(); ++r)
        painter.drawText(
            QRectF(left, TitleHeight + HeadingHeight + side * static_cast<double>(r), LabelWidth - 6, side),
            Qt::AlignRight | Qt::AlignVCenter, QString::fromStdString(table.rowLabels[r]));
    for (const WeightSquare& square : table.squares) {
        const QRectF cell = cellRect(t, square);
        // Half a pixel off each edge leaves a one-pixel line between neighbouring cells.
        painter.fillRect(cell.adjusted(0.5, 0.5, -0.5, -0.5), CellColour);
        // The 4 pixels leave a grey rim of 2 on each side even around the largest value. In a cell
        // of 44, a square.side of 0.5 gives a mark of 20 by 20, a quarter of the full 40 by 40.
        const double inner = (side - 4) * square.side;
        const QRectF mark(cell.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner));
        painter.fillRect(mark, square.value < 0 ? Qt::black : Qt::white);
    }
}

void WeightCanvas::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background is filled here and not in paintTables, which leaves the ground of any other
    // paint target to its caller.
    painter.fillRect(rect(), palette().window());
    paintTables(painter);
}

void WeightCanvas::paintTables(QPainter& painter) const
{
    QFont small = font();
    small.setPointSizeF(std::min(small.pointSizeF(), 8.5));
    painter.setFont(small);
    for (std::size_t t = 0; t < tables_.size(); ++t) paintTable(painter, t);
}

void WeightCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const std::optional<QString> description = describeAt(event->position());
    // Off the squares the tooltip is cleared but nothing is emitted, so a listener keeps the last
    // description it received.
    setToolTip(description.value_or(QString()));
    if (description) emit pointedAt(*description);
}

void WeightCanvas::mousePressEvent(QMouseEvent* event)
{
    if (const std::optional<QString> description = describeAt(event->position())) {
        // A click shows the text at once, without the delay of an ordinary tooltip.
        QToolTip::showText(event->globalPosition().toPoint(), *description, this);
        emit pointedAt(*description);
    }
}

}   // namespace tolvane
