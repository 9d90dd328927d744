#pragma once
// A page: one top-level window of the program, laid out at its design size
// inside a PageFrame.
//
// Life of a page, all driven by the Navigator so that it runs the same on a
// desktop and under the offscreen platform of the tests:
//   load      Navigator::load<P>(...) creates the page with its design values
//             (the constructor builds the controls) and runs onLoad() once.
//   show      showPage(): shown without modality, on top of the pages open.
//   activate  onActivate() runs each time the page becomes the active window:
//             when the navigator brings it on top (first shown, or a page
//             above it closed or hid) and when the window system activates it
//             because the user moved to it from another page). The window
//             system's activation that follows the navigator's is the same
//             activation and runs nothing; coming back from another program or
//             from a message box is none.
//   resize    onResize() runs whenever the window's size changes.
//   hide      hidePage(): invisible, still loaded.
//   unload    unload() or the window's close box: the page closes and is
//             destroyed once its handler has returned; loading it again gives
//             design values.
//   end       endProgram(): every page closes at once and the program ends.
//
// A page receives the services it needs by reference; a page that opens
// another hands its services on. Pages open each other through the routes
// (PageRoutes, defined with the pages), never by naming another page.

#include <QWidget>

class QHBoxLayout;
class QMenuBar;

#include <cstdint>
#include <functional>

namespace tolvane {

class DesktopFiles;
class MessageService;
class Navigator;
class PageFrame;
class PageRoutes;
class ProgramMemory;

struct PageServices {
    Navigator& navigator;
    MessageService& messages;
    PageRoutes* routes = nullptr;    // none for a page that opens no other
    DesktopFiles* files = nullptr;   // none for a page that makes no files for the desktop
    // The bytes the program may still fill, asked before a page reads a file
    // or builds a network; none: the page asks the system.
    std::function<std::uint64_t()> availableMemory = {};
    // What the program remembers between sessions; none: nothing is remembered.
    ProgramMemory* memory = nullptr;
};

class Page : public QWidget {
    Q_OBJECT

public:
    ~Page() override;

    const PageServices& services() const { return services_; }
    Navigator& navigator() const { return services_.navigator; }
    MessageService& messages() const { return services_.messages; }
    PageRoutes& routes() const;

    PageFrame* frame() const { return frame_; }
    // The design-size surface on which the page places its controls.
    QWidget* content() const;

    // A panel beside the frame, on its right, outside the design-size content:
    // the window grows by the panel's width, so the frame keeps its room.
    void addSidePanel(QWidget* panel);

    // The page's menu bar, above its frame: made on first use; when the page is
    // first shown the window grows by the bar's height, so the frame keeps its room.
    QMenuBar* menuBar();

    void showPage();
    void hidePage();
    void unload();
    void endProgram();

signals:
    // After every activation, once onActivate() has run.
    void activated();

protected:
    // designTwips: the size of the page's content, at which all of it is
    // visible without bars. The window opens with that much room inside (the
    // window manager adds its title bar and borders around it), or as large
    // as the screen allows.
    Page(const PageServices& services, QSize designTwips);

    virtual void onLoad() {}
    virtual void onActivate() {}
    virtual void onResize() {}

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool event(QEvent* event) override;
    // Enter on a focused push button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class Navigator;

    // The navigator's activation; the window system's one that answers it is awaited.
    void activate();
    void runActivation();
    bool awaitingWindowActivation_ = false;

    void createFrame(QSize designTwips);
    QSize openingSize() const;

    PageServices services_;
    PageFrame* frame_ = nullptr;
    QHBoxLayout* body_ = nullptr;   // the frame and any side panel
    QMenuBar* menuBar_ = nullptr;
    bool roomForMenuBar_ = false;
    bool placeRestored_ = false;
    void restorePlace();
};

}   // namespace tolvane
