#pragma once
// The navigator keeps the program's pages: which are loaded, which are shown
// and in what order, one above the other. It alone activates pages, so a page's
// activation handler runs exactly when the page comes on top of the pages shown
// (when first shown, or when the page above it is unloaded or hidden), and it
// alone decides when the program ends: when endProgram() is called, or when the
// last page has been unloaded and the handler that unloaded it has returned, so
// a handler may unload its own page before loading the next. It then emits
// programEnded(); main connects that to QCoreApplication::quit.

#include "Page.h"

#include <QObject>

#include <concepts>
#include <memory>
#include <utility>
#include <vector>

namespace tolvane {

class Navigator : public QObject {
    Q_OBJECT

public:
    explicit Navigator(QObject* parent = nullptr);
    ~Navigator() override;

    // Creates the page, P(args...), keeps it and runs its load handler. The
    // page stays hidden until shown.
    template <std::derived_from<Page> P, typename... Args>
    P* load(Args&&... args)
    {
        auto page = std::make_unique<P>(std::forward<Args>(args)...);
        P* loaded = page.get();
        adopt(std::move(page));
        return loaded;
    }

    void show(Page* page);
    void hide(Page* page);
    void unload(Page* page);
    void endProgram();
    // A shown page brought on top of the others without activating it.
    void bringToTop(Page* page);
    // The window system activated or deactivated a page. windowActivated puts
    // it on top of the pages shown and tells whether the user came from
    // another page of the program (not from another program or a message box).
    bool windowActivated(Page* page);
    void windowDeactivated(const Page* page);

    bool isLoaded(const Page* page) const;
    // The first loaded page of type P, oldest first; null when none is.
    template <std::derived_from<Page> P>
    P* loadedPage() const
    {
        for (const auto& page : loaded_)
            if (auto* found = dynamic_cast<P*>(page.get())) return found;
        return nullptr;
    }
    int loadedCount() const { return static_cast<int>(loaded_.size()); }
    // Every loaded page, oldest first.
    std::vector<Page*> loadedPages() const
    {
        std::vector<Page*> pages;
        for (const auto& page : loaded_) pages.push_back(page.get());
        return pages;
    }
    // The page on top of those shown; null when none is shown.
    Page* activePage() const;
    bool hasEnded() const { return ended_; }

signals:
    void programEnded();
    // A page was loaded: created and its load handler run.
    void pageLoaded(tolvane::Page* page);

private:
    void adopt(std::unique_ptr<Page> page);
    std::unique_ptr<Page> release(Page* page);
    void removeFromShown(Page* page);
    void activateIfNewOnTop(Page* previousTop);
    void endIfNoPageLoaded();
    void end();

    std::vector<std::unique_ptr<Page>> loaded_;
    std::vector<Page*> shown_;             // bottom to top
    const Page* activeWindow_ = nullptr;   // the page the window system made active
    bool ended_ = false;
};

}   // namespace tolvane
