#pragma once
// Draws the weight tables as Hinton diagrams side by side: a grey
// cell per weight or threshold holding a square, white for a positive value
// and black for a negative one, its area growing with the value's size.
// Pointing at a square or clicking it tells which weight it is and its exact
// value.

#include "WeightSquares.h"

#include <QWidget>

#include <optional>

namespace tolvane {

class WeightCanvas : public QWidget {
    Q_OBJECT

public:
    explicit WeightCanvas(QWidget* parent = nullptr);

    void setTables(std::vector<WeightTable> tables);
    const std::vector<WeightTable>& tables() const { return tables_; }

    // The cell of square `square` of table `table`, in widget pixels.
    QRectF cellRect(std::size_t table, const WeightSquare& square) const;
    // "HID 2 to Out 1: 0.25": the weight under the point, if any.
    std::optional<QString> describeAt(QPointF point) const;

    // The tables on whatever the painter paints, for the screen or a file.
    void paintTables(QPainter& painter) const;

    QSize sizeHint() const override;

signals:
    void pointedAt(const QString& description);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    double cellSide() const;
    double tableLeft(std::size_t table) const;
    void paintTable(QPainter& painter, std::size_t table) const;

    std::vector<WeightTable> tables_;
};

}   // namespace tolvane
