#pragma once
// The error curve beside the setup page's status boxes: the total SSE of every
// printout so far (ErrorCurve, filled by the training run), drawn again each
// time the boxes are, on a linear or logarithmic scale. It sits in a panel the
// user can hide; whether it shows and its scale are remembered between
// sessions. Only the thinned points are drawn, so a redraw costs the same
// after two million printouts as after ten.

#include "ErrorCurve.h"
#include "Page.h"

#include <QPointF>
#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace tolvane {

// The SSE axis of a curve. A logarithmic scale has no 0: an SSE of 0 is drawn
// at the floor, a tenth of the smallest SSE above 0 (or 0.001 when none is),
// and the picture says so.
struct CurveAxis {
    bool logarithmic = false;
    double low = 0;     // the axis' bottom, an SSE
    double high = 1;    // its top
    double floor = 0;   // logarithmic: where an SSE of 0 is drawn
    bool zeroAtFloor = false;
    double Fraction(double sse) const;   // 0 at the bottom, 1 at the top; always finite

    // Logarithmic: log10 of low and of high / low, worked out once for every point.
    double logLow = 0;
    double logSpan = 1;
};

CurveAxis AxisOf(const ErrorCurve& curve, bool logarithmic);

// The curve's drawing, on the panel and in a saved picture alike.
class LiveCurve : public QWidget {
    Q_OBJECT

public:
    LiveCurve(QWidget* parent, const ErrorCurve& curve);

    void setLogarithmic(bool logarithmic);
    bool logarithmic() const { return logarithmic_; }

    void paintCurve(QPainter& painter, QSize size) const;
    // Where the points fall when drawn at size, in order.
    std::vector<QPointF> plottedPoints(QSize size) const;
    // The line under the plot: empty, or why an SSE of 0 sits on the floor.
    QString note() const;
    // Paints drawn since creation: the curve is redrawn with the boxes, not more often.
    int paintCount() const { return paintCount_; }

    QSize sizeHint() const override { return {340, 300}; }
    QSize minimumSizeHint() const override { return {200, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static std::vector<double> sseTicks(const CurveAxis& axis);
    QRectF plotArea(QSize size) const;
    void paintAxes(QPainter& painter, const QRectF& area, const CurveAxis& axis) const;

    const ErrorCurve& curve_;
    bool logarithmic_ = false;
    int paintCount_ = 0;
};

// The panel: a narrow button that hides or shows it, and beside it the curve,
// its scale switch and "Save Picture...".
class LiveCurvePanel : public QWidget {
    Q_OBJECT

public:
    LiveCurvePanel(QWidget* parent, const ErrorCurve& curve, const PageServices& services);

    LiveCurve* curve() const { return canvas_; }
    bool curveShown() const;
    void setCurveShown(bool shown);
    // The points changed: drawn again once the event loop gets to it.
    void redraw();
    // While a run goes on the picture is not saved.
    void setRunning(bool running);

private:
    void toggle();
    void chooseScale(bool logarithmic);
    void savePicture();
    void showToggleState();

    PageServices services_;
    QToolButton* toggle_ = nullptr;
    QWidget* body_ = nullptr;
    LiveCurve* canvas_ = nullptr;
    QCheckBox* logScale_ = nullptr;
    QPushButton* savePicture_ = nullptr;
};

}   // namespace tolvane
