#pragma once
// Shared by the page tests: the services and the state a page is given, pattern
// files in a temporary directory, and waits that depend on events, not on time,
// each bounded on the clock.

#include "ControlNames.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "ProgramRoutes.h"
#include "ScriptedDesktopFiles.h"
#include "ScriptedMessageService.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

class QAbstractButton;
class QWidget;

namespace pagetest {

// What main gives the pages: one state, a navigator, a message service
// (scripted: no dialog appears, every message is recorded), a desktop that
// opens nothing and the program's routes between the pages.
struct PageWorld {
    std::unique_ptr<tolvane::NetworkState> state = std::make_unique<tolvane::NetworkState>();
    tolvane::ScriptedMessageService messages;
    tolvane::ScriptedDesktopFiles files;
    tolvane::Navigator navigator;
    tolvane::ProgramRoutes routes{navigator, messages, *state, &files};

    tolvane::PageServices services() { return routes.services(); }

    template <typename P>
    P* loadAndShow()
    {
        P* page = navigator.load<P>(services(), *state);
        page->showPage();
        return page;
    }
};

// A page with nothing on it. Showing it covers the page beneath; unloading it
// uncovers that page again, which activates it.
class CoverPage : public tolvane::Page {
public:
    explicit CoverPage(const tolvane::PageServices& services) : Page(services, QSize(3000, 3000)) {}
};

// Covers the page on top and uncovers it again: one more activation of it.
void activateAgain(PageWorld& world);

// Unloaded pages are destroyed once the event loop gets to them.
void destroyUnloadedPages();

void writeFile(const QString& directory, const QString& name, const QByteArray& content);

// The exclusive-or problem: one output, two inputs, two hidden units, four patterns.
inline const QByteArray XorPatternFile = "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0\n1\n1\n0\n";

// A temporary directory holding the given files (name, content), made the
// current directory while it lives, as the load page opens on the current
// directory. The previous current directory comes back when it goes.
class PatternFileDirectory {
public:
    using Files = QList<QPair<QString, QByteArray>>;
    explicit PatternFileDirectory(const Files& files = {{QStringLiteral("xor.net"), XorPatternFile}});
    ~PatternFileDirectory();
    PatternFileDirectory(const PatternFileDirectory&) = delete;
    PatternFileDirectory& operator=(const PatternFileDirectory&) = delete;

    QString path() const { return directory_.path(); }
    QString filePath(const QString& name) const { return directory_.filePath(name); }

private:
    QTemporaryDir directory_;
    QString previous_;
};

// The control of that name (or Name(index)) on the page; when there is none, a
// warning names it, so that a failing test says which control it missed.
template <typename T = QWidget>
T* requireControl(const QObject* page, const QString& name, int index = -1)
{
    T* found = index < 0 ? tolvane::findControl<T>(page, name) : tolvane::findControl<T>(page, name, index);
    if (!found) qWarning("no control %s", qPrintable(name));
    return found;
}

// The program's out-of-memory form, as the user sees it.
inline const tolvane::Message OutOfMemoryForm{
    QStringLiteral("Out of memory error: \rPlease try closing some applications and retrying.\r"),
    QStringLiteral("Tolvane"), tolvane::MessageIcon::None, tolvane::MessageButtons::Ok};

// Empty when the out-of-memory form is the one message shown; otherwise what
// was shown instead.
inline std::string notTheOutOfMemoryForm(const PageWorld& world)
{
    if (world.messages.messages() == QList<tolvane::Message>{OutOfMemoryForm}) return {};
    return "not the out-of-memory form: " + world.messages.messages().value(0).text.toStdString();
}

// The longest a page test waits for what the event loop brings: a run to end,
// a file list to fill, a window to answer. Runs here take milliseconds, so a
// wait that reaches it has met a fault (a Stop button that takes no click, a
// run that never ends) and fails the test function, instead of leaving the
// suite to QtTest's five-minute watchdog.
inline constexpr int WaitBound = 10000;   // milliseconds

// Processes events until done() holds or boundMs have passed on the clock;
// true when done() held. (QTRY_ macros count their steps rather than the time,
// so an event loop kept busy by a run stretches their bound several times, and
// on failure they wait twice as long again before they report.)
[[nodiscard]] bool waitUntil(const std::function<bool()>& done, int boundMs = WaitBound);

// Waits until expr holds, else fails the test function naming what it waited for.
#define PAGETEST_WAIT_VERIFY(expr)                                                                           \
    QVERIFY2(::pagetest::waitUntil([&] { return static_cast<bool>(expr); }),                                 \
             "still false after the wait bound: " #expr)

// Waits until actual equals expected, else fails the test function showing both.
#define PAGETEST_WAIT_COMPARE(actual, expected)                                                              \
    do {                                                                                                     \
        if (!::pagetest::waitUntil([&] { return (actual) == (expected); }))                                  \
            qWarning("still different after the wait bound: %s", #actual);                                   \
        QCOMPARE(actual, expected);                                                                          \
    } while (false)

// Resizes a shown page, waits for the window system to answer and for the
// frame to show or hide its bars.
bool resizePage(QWidget* page, QSize size);

// Clicks the button where a user would: an option or check box on its
// indicator (the rest of its row is no target), a push button in its middle.
void clickOn(QAbstractButton* button);

// The text a control shows: a label's or button's text, a frame's title.
QString captionOf(const QWidget* control);

}   // namespace pagetest
