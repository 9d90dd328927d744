#pragma once
// The drawing surface of the jittered density plot. It keeps what was drawn
// as a list of drawing steps and as an image at the widget's size and pixel
// density; covering the window repaints from the image, and a new size or
// screen scale redraws the image from the list, so the plot stays sharp.
// A list grown past MaxRetainedOps (many presses of "Darken" on a large
// problem) is given up: from then on the image alone is kept and scaled.

#include "JitterDrawing.h"

#include <QFont>
#include <QImage>
#include <QWidget>

namespace tolvane {

class JitterCanvas : public QWidget, public DrawingSurface {
    Q_OBJECT

public:
    // The logical area shown: x from -250 to 1250, y from -500 to 1060
    // (room under the lowest dots).
    static constexpr double LogicalWidth = 1500;
    static constexpr double LogicalHeight = 1560;
    static constexpr std::size_t MaxRetainedOps = 4'000'000;

    explicit JitterCanvas(QWidget* parent = nullptr);

    void SetTopLeft(double left, double top) override;
    void Clear() override;
    void SetTextPosition(double x, double y) override;
    void PrintText(const std::string& text) override;
    void DrawLine(double x1, double y1, double x2, double y2) override;
    void SetPoint(double x, double y) override;

    const std::vector<DrawingOp>& ops() const { return ops_.Ops(); }
    bool retainsOps() const { return retained_; }
    // The image as drawn, at the widget's size times its pixel ratio.
    QImage image() const { return image_; }

    // Band marks under the dots, one span per band from its lowest to its
    // highest activity; drawn over the picture, so they come and go without
    // touching the dots. A clear takes them away with the plot.
    struct BandMark {
        double low = 0;
        double high = 0;
    };
    void setBandMarks(std::vector<BandMark> marks);
    const std::vector<BandMark>& bandMarks() const { return bandMarks_; }

    // Paints the plot as drawn at the widget's size, text and lines as such
    // and every dot a one-pixel square, for saving as a file; once the list
    // of steps has been given up, the image is painted instead.
    void paintPicture(QPainter& painter);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderAll();
    void renderOp(QPainter& painter, const DrawingOp& op);
    void setDot(double x, double y);
    void drawOnImage(const DrawingOp& op);
    bool imageFitsWidget() const;
    QPointF toWidget(double x, double y) const;
    void paintBandMarks(QPainter& painter) const;

    RecordingSurface ops_;
    bool retained_ = true;
    QImage image_;
    double left_ = PlotLeft;
    double top_ = PlotTop;
    double textX_ = 0;
    double textY_ = 0;
    std::vector<BandMark> bandMarks_;
};

}   // namespace tolvane
