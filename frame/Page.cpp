#include "Page.h"

#include "Navigator.h"
#include "PageFrame.h"
#include "ProgramMemory.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvane {

Page::Page(const PageServices& services, QSize designTwips)
    : QWidget(nullptr, Qt::Window), services_(services)
{
    createFrame(designTwips);
    resize(openingSize());
}

Page::~Page() = default;

QWidget* Page::content() const { return frame_->content(); }

PageRoutes& Page::routes() const
{
    // A page that opens others is always given the routes; without them it is
    // a wiring fault, not a user's.
    if (services_.routes == nullptr)
        qFatal("%s opens another page but has no routes", metaObject()->className());
    return *services_.routes;
}

QMenuBar* Page::menuBar()
{
    if (menuBar_ != nullptr) return menuBar_;
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("MenuBar"));
    layout()->setMenuBar(menuBar_);
    return menuBar_;
}

// The bar's height is known once its menus are in it: the window grows by it
// when it is first shown.
void Page::showPage()
{
    if (menuBar_ != nullptr && !roomForMenuBar_) {
        roomForMenuBar_ = true;
        resize(width(), height() + menuBar_->sizeHint().height());
    }
    restorePlace();
    navigator().show(this);
}

// A page opens where its window was last, once per page.
void Page::restorePlace()
{
    if (placeRestored_ || services_.memory == nullptr) return;
    placeRestored_ = true;
    if (auto geometry = services_.memory->geometry(QString::fromLatin1(metaObject()->className())))
        restoreGeometry(*geometry);
}

// Every way a page leaves the screen (hidden, unloaded, closed, the program
// ended) hides its window first.
void Page::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (services_.memory != nullptr && !event->spontaneous())
        services_.memory->rememberGeometry(QString::fromLatin1(metaObject()->className()), saveGeometry());
}

void Page::hidePage() { navigator().hide(this); }

void Page::unload() { navigator().unload(this); }

void Page::endProgram() { navigator().endProgram(); }

void Page::createFrame(QSize designTwips)
{
    frame_ = new PageFrame(designTwips, this, screen());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    body_ = new QHBoxLayout;
    body_->setSpacing(0);
    body_->addWidget(frame_, 1);
    layout->addLayout(body_);
}

void Page::addSidePanel(QWidget* panel)
{
    body_->addWidget(panel, 0);
    const int room = screen()->availableSize().width();
    resize(std::min(width() + panel->sizeHint().width(), std::max(room, width())), height());
}

// The window manager adds the title bar and borders outside this size, so at
// the opening size the whole content is visible without bars.
// Where the screen is too small in one direction, that direction's bar takes
// room from the other, so the window asks for the bar's thickness more there
// (as far as the screen allows); otherwise a second bar would appear for it.
QSize Page::openingSize() const
{
    const QSize design = frame_->designPixels();
    const QSize screenSize = screen()->availableSize();
    QSize size = design.boundedTo(screenSize);
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (size.height() < design.height()) size.setWidth(std::min(design.width() + bar, screenSize.width()));
    if (size.width() < design.width()) size.setHeight(std::min(design.height() + bar, screenSize.height()));
    return size;
}

void Page::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    onResize();
}

void Page::activate()
{
    // A window already active gets no activation event to answer this one.
    awaitingWindowActivation_ = !isActiveWindow();
    runActivation();
}

void Page::runActivation()
{
    onActivate();
    emit activated();
}

// The window system's activations count only when the user moves from one
// page to another: coming back from another program or from a message box
// is no activation, as a handler that shows a message would otherwise run
// again when the message closes.
bool Page::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::WindowActivate: {
        const bool fromAnotherPage = navigator().windowActivated(this);
        if (awaitingWindowActivation_)
            awaitingWindowActivation_ = false;
        else if (fromAnotherPage && isEnabled())   // a page locked by a run stays as it is
            runActivation();
        break;
    }
    case QEvent::WindowDeactivate:
        awaitingWindowActivation_ = false;
        navigator().windowDeactivated(this);
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void Page::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    auto* button = qobject_cast<QPushButton*>(focusWidget());
    if (enter && button != nullptr && button->isEnabled() && button->isVisible()) {
        button->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The close box unloads the page, as the program's own close buttons do.
void Page::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (navigator().isLoaded(this)) navigator().unload(this);
}

}   // namespace tolvane
