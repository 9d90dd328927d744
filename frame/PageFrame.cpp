/*
 * Shows content of a fixed size in a scroll area and covers the square between the bars while both
 * are there. The design size is turned from twips into pixels once, at construction, with the
 * logical dpi of the given screen. The frame watches its own bars through an event filter; a bar's
 * show, hide, move or resize, like a resize of the frame, leads to placeCorner, which works out
 * the corner afresh.
 */
#include "PageFrame.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>

namespace tolvane {

namespace {

// The fallback needs a QGuiApplication that already has a screen.
const QScreen* screenOrPrimary(const QScreen* screen)
{
    return screen ? screen : QGuiApplication::primaryScreen();
}

}   // namespace

QSizeF twipsPerPixel(const QScreen* screen)
{
    screen = screenOrPrimary(screen);
    // 96 dpi gives 15 twips per pixel, 120 dpi gives 12; the two directions may differ.
    return {TwipsPerInch / screen->logicalDotsPerInchX(), TwipsPerInch / screen->logicalDotsPerInchY()};
}

QSize twipsToPixels(QSize twips, const QScreen* screen)
{
    const QSizeF perPixel = twipsPerPixel(screen);
    return {qRound(twips.width() / perPixel.width()), qRound(twips.height() / perPixel.height())};
}

QRect twipsToPixels(const QRect& twips, const QScreen* screen)
{
    const QSizeF perPixel = twipsPerPixel(screen);
    // Position and size are rounded separately, so equal sizes stay equal wherever they lie. At 15
    // twips per pixel, x 100 and width 100 become 7 and 7, ending at 14, although 200 twips alone
    // would round to 13.
    return {QPoint(qRound(twips.x() / perPixel.width()), qRound(twips.y() / perPixel.height())),
            twipsToPixels(twips.size(), screen)};
}

PageFrame::PageFrame(QSize designTwips, QWidget* parent, const QScreen* screen)
    : QScrollArea(parent), designTwips_(designTwips)
{
    createContent(screen);
    createBars();
    // The bars' filters already lead to placeCorner, which uses corner_ unchecked, so nothing may
    // show, move or resize a bar before this call.
    createCorner();
}

void PageFrame::setArrowStep(int pixels)
{
    horizontalScrollBar()->setSingleStep(pixels);
    verticalScrollBar()->setSingleStep(pixels);
}

void PageFrame::createContent(const QScreen* screen)
{
    setFrameShape(QFrame::NoFrame);
    // The frame itself is no stop on the Tab round; its controls are.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(false);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("Content"));
    // designPixels() reads this size back, and Page derives its opening size from it.
    content->setFixedSize(twipsToPixels(designTwips_, screen));
    setWidget(content);
    // The viewport shows the window's own colour, not a text field's.
    viewport()->setBackgroundRole(QPalette::Window);
}

void PageFrame::createBars()
{
    horizontalScrollBar()->setObjectName(QStringLiteral("HorFormScroll"));
    verticalScrollBar()->setObjectName(QStringLiteral("VerFormScroll"));
    // QScrollArea shows and hides the bars by itself; the filter is how the frame learns of it.
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

// Not QAbstractScrollArea's corner widget: that one stays shown and shortens a
// lone bar by its width. This one shows only while both bars do.
void PageFrame::createCorner()
{
    corner_ = new QWidget(this);
    corner_->setObjectName(QStringLiteral("Corner"));
    // Without the fill a plain child widget paints no background and the role set next would not
    // show.
    corner_->setAutoFillBackground(true);
    corner_->setBackgroundRole(QPalette::Button);
    corner_->hide();
}

void PageFrame::resizeEvent(QResizeEvent* event)
{
    // The base class goes first because it updates the bars' ranges, which decide whether they
    // show.
    QScrollArea::resizeEvent(event);
    placeCorner();
}

bool PageFrame::eventFilter(QObject* watched, QEvent* event)
{
    // QScrollArea also uses this filter for its content, so other objects are told apart here, and
    // every event still goes on to the base class.
    if (watched == horizontalScrollBar() || watched == verticalScrollBar()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::Move:
        case QEvent::Resize:
            placeCorner();
            break;
        default:
            break;
        }
    }
    return QScrollArea::eventFilter(watched, event);
}

void PageFrame::placeCorner()
{
    const QScrollBar* across = horizontalScrollBar();
    const QScrollBar* down = verticalScrollBar();
    // isVisibleTo gives the right answer even before the window is shown, when isVisible would be
    // false for both.
    const bool bothBars = across->isVisibleTo(this) && down->isVisibleTo(this);
    if (bothBars) {
        // The bars sit in containers inside the frame, so their own positions must be mapped to
        // it. With 16-pixel bars in a 300 by 200 frame the corner lands at 284, 184.
        const QPoint acrossTopLeft = across->mapTo(this, QPoint(0, 0));
        const QPoint downTopLeft = down->mapTo(this, QPoint(0, 0));
        corner_->setGeometry(downTopLeft.x(), acrossTopLeft.y(), down->width(), across->height());
        corner_->raise();
    }
    corner_->setVisible(bothBars);
}

}   // namespace tolvane
