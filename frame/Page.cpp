#include "Page.h"

#include "Navigator.h"
#include "PageFrame.h"

#include <QCloseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace tolvane {

Page::Page(const PageServices& services, QSize designTwips)
    : QWidget(nullptr, Qt::Window), services_(services)
{
    createFrame(designTwips);
    resize(openingSize());
}

Page::~Page() = default;

QWidget* Page::content() const
{
    return frame_->content();
}

void Page::showPage()
{
    navigator().show(this);
}

void Page::hidePage()
{
    navigator().hide(this);
}

void Page::unload()
{
    navigator().unload(this);
}

void Page::endProgram()
{
    navigator().endProgram();
}

void Page::createFrame(QSize designTwips)
{
    frame_ = new PageFrame(designTwips, this, screen());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
}

// The window manager adds the title bar and borders outside this size, so at
// the opening size the whole content is visible without bars.
QSize Page::openingSize() const
{
    return frame_->designPixels().boundedTo(screen()->availableSize());
}

void Page::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    onResize();
}

// The close box unloads the page, as the program's own close buttons do.
void Page::closeEvent(QCloseEvent* event)
{
    event->accept();
    if (navigator().isLoaded(this))
        navigator().unload(this);
}

} // namespace tolvane
