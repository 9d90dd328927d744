#pragma once
// The scrollable page frame. A page is laid out for one fixed design size;
// its controls sit on content(), which always has exactly that size. When the
// window is smaller, bars appear along the bottom (HorFormScroll) and the right
// edge (VerFormScroll), and the square between them is covered by Corner when
// both show. Scrolling moves content() as a whole, so every control, frame and
// line keeps its place relative to the others; Tab to a control out of view
// scrolls it into view.
//
// Design sizes are given in twips: 1,440 make a logical inch, so a pixel is 15
// twips on a 96-dpi screen and the content grows with the screen's dpi.

#include <QScrollArea>

class QScreen;

namespace tolvane {

inline constexpr double TwipsPerInch = 1440.0;

// Twips per pixel of the screen, horizontally (width) and vertically (height).
QSizeF twipsPerPixel(const QScreen* screen);
QSize twipsToPixels(QSize twips, const QScreen* screen);
QRect twipsToPixels(const QRect& twips, const QScreen* screen);

class PageFrame : public QScrollArea {
    Q_OBJECT

public:
    // The screen decides the twips per pixel; null means the primary screen.
    explicit PageFrame(QSize designTwips, QWidget* parent = nullptr, const QScreen* screen = nullptr);

    QWidget* content() const { return widget(); }
    QSize designTwips() const { return designTwips_; }
    QSize designPixels() const { return content()->size(); }
    QWidget* corner() const { return corner_; }

    // Pixels one arrow click scrolls; the setup page uses 10. A page click
    // always scrolls by the visible part, as the bar's thumb shows it.
    void setArrowStep(int pixels);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createContent(const QScreen* screen);
    void createBars();
    void createCorner();
    void placeCorner();

    QSize designTwips_;
    QWidget* corner_ = nullptr;
};

}   // namespace tolvane
