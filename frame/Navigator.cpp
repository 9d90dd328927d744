#include "Navigator.h"

#include <QApplication>

#include <algorithm>

namespace tolvane {

Navigator::Navigator(QObject* parent) : QObject(parent)
{
    // A hidden page still counts as open, so closing the last visible window
    // must not end the program behind the navigator's back.
    QApplication::setQuitOnLastWindowClosed(false);
}

Navigator::~Navigator() = default;

void Navigator::adopt(std::unique_ptr<Page> page)
{
    Page* loaded = page.get();
    loaded_.push_back(std::move(page));
    loaded->onLoad();
    emit pageLoaded(loaded);
}

void Navigator::show(Page* page)
{
    Q_ASSERT(isLoaded(page));
    if (ended_) return;
    Page* previousTop = activePage();
    removeFromShown(page);
    shown_.push_back(page);
    page->show();
    activateIfNewOnTop(previousTop);
}

void Navigator::hide(Page* page)
{
    Q_ASSERT(isLoaded(page));
    Page* previousTop = activePage();
    removeFromShown(page);
    page->hide();
    activateIfNewOnTop(previousTop);
}

// The page usually unloads itself from one of its own handlers, so it is
// destroyed only once control is back in the event loop.
void Navigator::unload(Page* page)
{
    Page* previousTop = activePage();
    std::unique_ptr<Page> unloaded = release(page);
    if (!unloaded) return;
    removeFromShown(page);
    page->hide();
    unloaded.release()->deleteLater();
    activateIfNewOnTop(previousTop);
    if (loaded_.empty()) QMetaObject::invokeMethod(this, &Navigator::endIfNoPageLoaded, Qt::QueuedConnection);
}

void Navigator::endProgram()
{
    if (ended_) return;
    shown_.clear();
    for (std::unique_ptr<Page>& page : loaded_) {
        page->hide();
        page.release()->deleteLater();
    }
    loaded_.clear();
    activeWindow_ = nullptr;
    end();
}

void Navigator::bringToTop(Page* page)
{
    if (std::find(shown_.begin(), shown_.end(), page) == shown_.end()) return;
    removeFromShown(page);
    shown_.push_back(page);
}

// The window system activates the new window before it deactivates the old
// one, so a move between two pages finds the old one still recorded here.
bool Navigator::windowActivated(Page* page)
{
    const bool fromAnotherPage = activeWindow_ != nullptr && activeWindow_ != page;
    activeWindow_ = page;
    if (isLoaded(page)) bringToTop(page);
    return fromAnotherPage && isLoaded(page);
}

void Navigator::windowDeactivated(const Page* page)
{
    if (activeWindow_ == page) activeWindow_ = nullptr;
}

bool Navigator::isLoaded(const Page* page) const
{
    return std::any_of(loaded_.begin(), loaded_.end(),
                       [page](const std::unique_ptr<Page>& loaded) { return loaded.get() == page; });
}

Page* Navigator::activePage() const { return shown_.empty() ? nullptr : shown_.back(); }

std::unique_ptr<Page> Navigator::release(Page* page)
{
    const auto found =
        std::find_if(loaded_.begin(), loaded_.end(),
                     [page](const std::unique_ptr<Page>& loaded) { return loaded.get() == page; });
    if (found == loaded_.end()) return nullptr;
    std::unique_ptr<Page> released = std::move(*found);
    if (activeWindow_ == page) activeWindow_ = nullptr;
    loaded_.erase(found);
    return released;
}

void Navigator::removeFromShown(Page* page)
{
    shown_.erase(std::remove(shown_.begin(), shown_.end(), page), shown_.end());
}

void Navigator::activateIfNewOnTop(Page* previousTop)
{
    Page* top = activePage();
    if (!top || top == previousTop || ended_) return;
    top->raise();
    top->activateWindow();
    top->activate();
}

void Navigator::endIfNoPageLoaded()
{
    if (loaded_.empty()) end();
}

void Navigator::end()
{
    if (ended_) return;
    ended_ = true;
    emit programEnded();
}

}   // namespace tolvane
