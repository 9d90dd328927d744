/*
 * Gives a page its File, Training and Help menus and ties the items to routes, to buttons on the
 * pages or to small actions of their own. One Menus object serves one page and works on the shared
 * routes and network state, which therefore have to outlive the page. Other pages are looked up
 * through the navigator when an item is chosen, so no pointer to them is kept between uses. For
 * File and Training, whether an item may act is settled twice: as the menu opens, which greys it,
 * and again when it is triggered, because a shortcut bypasses the menu.
 */
#include "ProgramMenus.h"

#include "HelpPage.h"
#include "LoadFile.h"
#include "MessageService.h"
#include "Multilayer.h"
#include "Navigator.h"
#include "NetworkFiles.h"
#include "ProgramMemory.h"
#include "ProgramRoutes.h"
#include "TestMultilayer.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <functional>

namespace tolvane {

namespace {

// The desktop's key for a standard action, or the usual one where the
// platform names none (the offscreen platform names no key for Quit).
QKeySequence StandardKey(QKeySequence::StandardKey key, const char* usual)
{
    const QKeySequence keys(key);
    return keys.isEmpty() ? QKeySequence(QString::fromLatin1(usual)) : keys;
}

// The buttons of the pages that print, which the Print item presses.
constexpr const char* PrintButtons[] = {"PrintResults", "PrintThisGraph"};

class Menus {
public:
    Menus(Page& page, ProgramRoutes& routes, NetworkState& state)
        : page_(page), routes_(routes), state_(state), navigator_(routes.services().navigator)
    {
    }

    void install()
    {
        QMenuBar* bar = page_.menuBar();
        QMenu* file = bar->addMenu(QStringLiteral("&File"));
        add(file, QStringLiteral("&Open Pattern File..."), StandardKey(QKeySequence::Open, "Ctrl+O"),
            [this] { openPatternFile(); });
        add(file, QStringLiteral("Open &Network..."), {}, [this] { routes_.openSavedNetwork(); });
        QMenu* recentFiles = file->addMenu(QStringLiteral("Recent &Pattern Files"));
        QMenu* recentNetworks = file->addMenu(QStringLiteral("Recent N&etworks"));
        QAction* save =
            add(file, QStringLiteral("&Save Network..."), StandardKey(QKeySequence::Save, "Ctrl+S"),
                [this] { SaveNetworkAs(routes_.services(), state_); });
        QAction* report = add(file, QStringLiteral("Save &Report..."), {},
                              [this] { routes_.openAnalysis(AnalysisItem::TextSummary); });
        // Stays null on a page without a print button, which then has no Print item. The button is
        // sought here, once, so the page's content has to be built before the menus are installed.
        QAction* print = nullptr;
        if (QPushButton* button = printButton())
            print = add(file, QStringLiteral("&Print"), StandardKey(QKeySequence::Print, "Ctrl+P"), [button] {
                if (button->isEnabled()) button->click();
            });
        file->addSeparator();
        QAction* forget = add(file, QStringLiteral("&Forget Recent Files, Folders And Window Places"), {},
                              [this] { forgetAll(); });
        file->addSeparator();
        add(file, QStringLiteral("&Quit"), StandardKey(QKeySequence::Quit, "Ctrl+Q"),
            [this] { page_.endProgram(); });
        // The order matters: the loop gives every File action the same state, then the four lines
        // after it narrow those that need more than an idle program. The two submenus are not in
        // file_, since only add() fills it; their entries check for a run themselves.
        QObject::connect(file, &QMenu::aboutToShow, file, [this, save, report, print, forget] {
            const bool idle = !running();
            for (QAction* action : file_) action->setEnabled(idle);
            save->setEnabled(idle && hasNetwork());
            report->setEnabled(idle && navigator_.loadedPage<TestMultilayer>() != nullptr);
            if (print) print->setEnabled(idle && printButton()->isEnabled());
            forget->setEnabled(idle && memory() != nullptr);
        });
        // Refilled at each opening, so files remembered since the last one appear. Without a
        // program memory the list is empty and the menu shows "(none)".
        QObject::connect(recentFiles, &QMenu::aboutToShow, recentFiles, [this, recentFiles] {
            fillRecent(recentFiles, memory() ? memory()->recentPatternFiles() : QStringList(),
                       [this](const QString& path) { openRecentPatternFile(path); });
        });
        QObject::connect(recentNetworks, &QMenu::aboutToShow, recentNetworks, [this, recentNetworks] {
            fillRecent(recentNetworks, memory() ? memory()->recentNetworks() : QStringList(),
                       [this](const QString& path) { routes_.openSavedNetwork(path); });
        });

        QMenu* training = bar->addMenu(QStringLiteral("&Training"));
        addRunItem(training, QStringLiteral("&Start Training"), {}, "StartTraining");
        addRunItem(training, QStringLiteral("&Continue Training"), {}, "Continue");
        addRunItem(training, QStringLiteral("S&top Training"), QKeySequence(Qt::Key_Escape), "StopTraining");
        addRunItem(training, QStringLiteral("Test &Recall"), {}, "TestRecall");
        // Running is not asked about here: each item follows its button on the setup page, and
        // with no setup page loaded all four are greyed.
        QObject::connect(training, &QMenu::aboutToShow, training, [this] {
            for (auto& [action, name] : runItems_) action->setEnabled(setupButton(name) != nullptr);
        });

        QMenu* help = bar->addMenu(QStringLiteral("&Help"));
        add(help, QStringLiteral("Tolvane &Help"), StandardKey(QKeySequence::HelpContents, "F1"),
            [this] { openHelp(); });
        add(help, QStringLiteral("&About Tolvane"), {}, [this] { about(); });
    }

private:
    // Creates the item and wraps act in the guard against a run in progress. whileRunning lifts
    // that guard for items that have a check of their own.
    QAction* add(QMenu* menu, const QString& text, const QKeySequence& keys, std::function<void()> act,
                 bool whileRunning = false)
    {
        QAction* action = menu->addAction(text);
        action->setShortcut(keys);
        // A shortcut acts without the menu being shown: the guard is here.
        QObject::connect(action, &QAction::triggered, &page_, [this, act = std::move(act), whileRunning] {
            if (whileRunning || !running()) act();
        });
        // Membership goes by the menu's title, so renaming the File menu without changing this
        // text would leave file_ empty and its items without the idle check on opening.
        if (menu->title() == QStringLiteral("&File")) file_.append(action);
        return action;
    }

    // The button is looked up at each trigger, so the item still works after the setup page was
    // closed and loaded again. Escape, for example, looks for "StopTraining" and does nothing
    // unless that button can be pressed. The name is kept as a bare pointer and has to be a string
    // literal.
    void addRunItem(QMenu* menu, const QString& text, const QKeySequence& keys, const char* button)
    {
        QAction* action = add(
            menu, text, keys,
            [this, button] {
                if (QPushButton* found = setupButton(button)) found->click();
            },
            true);
        runItems_.append({action, button});
    }

    // The setup page's button of that name, when it could be pressed now.
    QPushButton* setupButton(const char* name) const
    {
        auto* setup = navigator_.loadedPage<Multilayer>();
        if (setup == nullptr) return nullptr;
        auto* button = setup->content()->findChild<QPushButton*>(QString::fromLatin1(name));
        // isHidden() asks about the button itself; isVisible() would also be false whenever a
        // parent is not shown.
        return button != nullptr && !button->isHidden() && button->isEnabled() ? button : nullptr;
    }

    // Searches this menu's own page, unlike setupButton(), and takes the first name in
    // PrintButtons that matches, enabled or not.
    QPushButton* printButton() const
    {
        for (const char* name : PrintButtons)
            if (auto* button = page_.content()->findChild<QPushButton*>(QString::fromLatin1(name)))
                return button;
        return nullptr;
    }

    // Training belongs to the setup page, so without one loaded the program counts as idle.
    bool running() const
    {
        auto* setup = navigator_.loadedPage<Multilayer>();
        return setup != nullptr && setup->trainingRunning();
    }

    // Either sign is enough: starting values drawn, or at least one epoch counted.
    bool hasNetwork() const { return state_.Start.Drawn || state_.EpochCount > 0; }

    ProgramMemory* memory() const { return routes_.services().memory; }

    // One item a file, newest first; none while a run goes on.
    void fillRecent(QMenu* menu, const QStringList& paths, const std::function<void(const QString&)>& open)
    {
        // Clearing deletes the actions the menu owns, and their connections with them, so repeated
        // openings do not pile up handlers.
        menu->clear();
        for (const QString& path : paths) {
            // Only the label uses the platform's separators; the path handed to open is the one
            // remembered.
            QAction* action = menu->addAction(QDir::toNativeSeparators(path));
            action->setEnabled(!running());
            QObject::connect(action, &QAction::triggered, &page_, [this, path, open] {
                if (!running()) open(path);
            });
        }
        if (paths.isEmpty()) menu->addAction(QStringLiteral("(none)"))->setEnabled(false);
    }

    // openPatternFile() goes first because it brings up the load page that is then looked up to
    // read the file.
    void openRecentPatternFile(const QString& path)
    {
        openPatternFile();
        if (auto* load = navigator_.loadedPage<LoadFile>()) load->openFile(path);
    }

    void forgetAll()
    {
        if (memory() != nullptr) memory()->forget();
    }

    // As "Train A New Network On A New Problem": the load page afresh (or the
    // one already open, on top), and the pages of the network before closed.
    void openPatternFile()
    {
        // The load page is brought up before the others are closed, so a page stays open
        // throughout; the program ends when its last page closes.
        if (auto* load = navigator_.loadedPage<LoadFile>())
            load->showPage();
        else
            routes_.openLoad();
        routes_.closeSetup();
        if (auto* post = navigator_.loadedPage<TestMultilayer>()) post->unload();
    }

    void openHelp()
    {
        auto* help = navigator_.loadedPage<HelpPage>();
        if (help == nullptr) help = navigator_.load<HelpPage>(routes_.services());
        help->showPage();
    }

    void about()
    {
        // qVersion() names the Qt library in use at run time, which may differ from the one
        // compiled against. Giving both arguments to one arg() call keeps a percent sign in the
        // first from being taken as a place marker.
        routes_.services().messages.messageBox(
            QStringLiteral("Tolvane %1\rTrains small multilayer perceptrons by error backpropagation.\r\r"
                           "Built with Qt %2 (GNU LGPL version 3), libxlsxwriter (BSD 2-clause licence) "
                           "and zlib (zlib licence).\rTolvane's own code: MIT licence.")
                .arg(QStringLiteral(TOLVANE_VERSION), QString::fromLatin1(qVersion())),
            MessageIcon::None, MessageButtons::Ok, QStringLiteral("About Tolvane"));
    }

    Page& page_;
    ProgramRoutes& routes_;
    NetworkState& state_;
    Navigator& navigator_;
    QList<QAction*> file_;
    QList<QPair<QAction*, const char*>> runItems_;
};

}   // namespace

// Call once for a page, after its content exists. The destroyed signal comes from the QObject base
// destructor, when the derived parts of the page are already gone, so the destructor of Menus must
// not use page_.
void InstallProgramMenus(Page& page, ProgramRoutes& routes, NetworkState& state)
{
    // The menus live as long as the page.
    auto* menus = new Menus(page, routes, state);
    QObject::connect(&page, &QObject::destroyed, [menus] { delete menus; });
    menus->install();
}

}   // namespace tolvane
