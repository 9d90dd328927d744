// The menus every page of the trainer carries: where the bar sits, the
// standard keys, what each item does, and that nothing but "Stop Training"
// acts while a run goes on.

#include "FileLists.h"
#include "HelpPage.h"
#include "LoadFile.h"
#include "Multilayer.h"
#include "PageFrame.h"
#include "PageTestSupport.h"
#include "PatternFile.h"
#include "ProgramMemory.h"
#include "TestMultilayer.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>

using namespace tolvane;
using namespace pagetest;

// Each test gets a fresh world: init() loads the xor problem, open() brings up a page as the
// program would, and item() and press() act on it by trigger or by real key events. The checks
// then read the world's state, its navigator and the records of files asked for and messages
// shown. directory_ is declared before world_, so the world is also destroyed first where
// cleanup() does not run.
class tst_Menus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyPageHasTheMenusAboveItsFrame_data();
    void everyPageHasTheMenusAboveItsFrame();
    void standardKeys_data();
    void standardKeys();
    void openPatternFileStartsANewProblem();
    void saveNetworkAsksWhereOnThePostTrainingPage();
    void quitEndsTheProgram();
    void helpShowsTheReadme();
    void aboutNamesTheVersionAndTheLicences();
    void trainingMenuPressesTheSetupPagesButtons();
    void escapeStopsARunAndNothingElseActsMeanwhile();
    void theLoadPageOpensWhereTheLastFileWasRead();
    void recentFilesReopenAndForgetClearsThem();
    void aPageOpensWhereItsWindowWas();

private:
    Page* open(const QString& kind);
    static QAction* item(Page* page, const QString& text);
    static bool press(Page* page, QKeySequence keys);

    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
};

// Text and number conversions through the default QLocale then give the same results whatever the
// machine's own locale is.
void tst_Menus::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_Menus::init()
{
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
    NetworkState& state = *world_->state;
    const QString path = directory_->filePath("xor.net");
    // The patterns are read straight into the state, without the load page. An error ends the test
    // program at once, since every test starts from this problem.
    if (auto error = ReadPatternFile(state, QFile::encodeName(path).toStdString()))
        qFatal("%s", error->Message.c_str());
    // Read this way, the problem's name and path are set by hand here, so that the setup page can
    // be opened without a visit to the load page.
    state.PatternFileName = "xor.net";
    state.PatternFilePath = QFile::encodeName(path).toStdString();
    state.FreshStart = true;
}

void tst_Menus::cleanup()
{
    // The order matters: the world goes first, then the pages already unloaded, and the folder
    // last, so that the files outlive what was opened from them.
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

// The page of that kind, opened through the program's routes.
Page* tst_Menus::open(const QString& kind)
{
    if (kind == "load") {
        world_->routes.openLoad();
        return world_->navigator.activePage();
    }
    // The kinds build on each other: "setup" stops at this page, while a name other than "load"
    // and "setup" goes on to train a network and ends on the post-training page.
    world_->routes.openSetup();
    auto* setup = world_->navigator.loadedPage<Multilayer>();
    if (kind == "setup") return setup;
    // The length of this run is relied on elsewhere: the test of recent files expects 20 epochs
    // once the saved network is opened again.
    requireControl<QLineEdit>(setup, "SweepsBox")->setText("20");
    clickOn(requireControl<QPushButton>(setup, "StartTraining"));
    // Waiting this way keeps the event loop turning, so the run can go on and end. After 60
    // seconds there is only a warning, because open() returns a page and cannot use the QVERIFY
    // macros, which return no value.
    if (!QTest::qWaitFor([setup] { return !setup->trainingRunning(); }, 60000))
        qWarning("the run did not end");
    world_->routes.openPostTraining();
    return world_->navigator.activePage();
}

QAction* tst_Menus::item(Page* page, const QString& text)
{
    // The search goes through the page's descendants at every depth, so items inside menus are
    // found too. The '&' that marks a mnemonic is dropped first: "&Quit" is found as "Quit". The
    // first match is returned.
    for (QAction* action : page->findChildren<QAction*>())
        if (action->text().remove('&') == text) return action;
    qWarning("no menu item %s", qPrintable(text));
    return nullptr;
}

// Keys typed into the page's window, made the active one first.
bool tst_Menus::press(Page* page, QKeySequence keys)
{
    page->activateWindow();
    // Shortcuts act only in the active window. A window that does not become active gives false,
    // so the caller's QVERIFY fails there. True says that the keys were sent, not that an item
    // acted on them.
    if (!QTest::qWaitForWindowActive(page)) return false;
    QTest::keySequence(page, keys);
    return true;
}

void tst_Menus::everyPageHasTheMenusAboveItsFrame_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"load", "setup", "post-training"}) QTest::newRow(kind) << kind;
}

void tst_Menus::everyPageHasTheMenusAboveItsFrame()
{
    QFETCH(QString, kind);
    Page* page = open(kind);
    QVERIFY(page != nullptr);
    // Geometry and visibility are meaningful only once the window is on the screen, so the
    // measurements below wait for it.
    QVERIFY(QTest::qWaitForWindowExposed(page));
    auto* bar = page->findChild<QMenuBar*>(QStringLiteral("MenuBar"));
    QVERIFY(bar != nullptr);
    QStringList titles;
    for (QAction* menu : bar->actions()) titles << menu->text();
    QCOMPARE(titles, (QStringList{"&File", "&Training", "&Help"}));
    // bottom() is the last row of pixels inside the bar: a bar 22 pixels high at the top ends at
    // row 21, so a frame that begins at row 22 passes.
    QVERIFY(bar->geometry().bottom() < page->frame()->geometry().top());
    // The frame keeps its design room: no scroll bar at the opening size
    // where the screen holds the whole page.
    const QSize design = page->frame()->designPixels();
    // boundedTo takes the smaller width and the smaller height, so equality means that the design
    // fits both ways. With a bar of 22, a design of 800 by 600 on 1024 by 768 stays 800 by 600 and
    // is checked; on 1024 by 600 it becomes 800 by 578 and the check is left out.
    if (design.boundedTo(page->screen()->availableSize() - QSize(0, bar->height())) == design) {
        QVERIFY(!page->frame()->horizontalScrollBar()->isVisible());
        QVERIFY(!page->frame()->verticalScrollBar()->isVisible());
    }
}

// Each row pairs an item's text, written without its '&' because item() compares it so, with the
// shortcut expected. The shortcut is read from the action here; the tests below press some of
// these keys.
void tst_Menus::standardKeys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QKeySequence>("keys");
    QTest::newRow("open") << "Open Pattern File..." << QKeySequence("Ctrl+O");
    QTest::newRow("save") << "Save Network..." << QKeySequence("Ctrl+S");
    QTest::newRow("quit") << "Quit" << QKeySequence("Ctrl+Q");
    QTest::newRow("stop") << "Stop Training" << QKeySequence(Qt::Key_Escape);
    QTest::newRow("help") << "Tolvane Help" << QKeySequence("F1");
}

void tst_Menus::standardKeys()
{
    QFETCH(QString, text);
    QFETCH(QKeySequence, keys);
    Page* page = open("setup");
    QCOMPARE(item(page, text)->shortcut(), keys);
}

void tst_Menus::openPatternFileStartsANewProblem()
{
    Page* post = open("post-training");
    QVERIFY(press(post, QKeySequence::Open));
    // Pages unloaded by the key are destroyed before the look-ups, so post must not be used after
    // this line.
    destroyUnloadedPages();
    QVERIFY(qobject_cast<LoadFile*>(world_->navigator.activePage()) != nullptr);
    QVERIFY(world_->navigator.loadedPage<Multilayer>() == nullptr);
    QVERIFY(world_->navigator.loadedPage<TestMultilayer>() == nullptr);
}

void tst_Menus::saveNetworkAsksWhereOnThePostTrainingPage()
{
    Page* post = open("post-training");
    const QString path = directory_->filePath("saved");
    // The answer is laid down before the key is pressed, because the question is asked and
    // answered while the key is handled. The name has no extension: the check at the end expects
    // ".tolnet" to be added.
    world_->files.chooseFiles({path});
    QVERIFY(press(post, QKeySequence::Save));
    QCOMPARE(world_->files.asked().size(), 1);
    QCOMPARE(world_->files.asked().first().first, QStringLiteral("Save Network"));
    QVERIFY(QFile::exists(path + ".tolnet"));
}

void tst_Menus::quitEndsTheProgram()
{
    Page* setup = open("setup");
    QVERIFY(press(setup, QKeySequence("Ctrl+Q")));
    // The end is read from the navigator: the test process itself goes on to the next test.
    QVERIFY(world_->navigator.hasEnded());
}

void tst_Menus::helpShowsTheReadme()
{
    Page* load = open("load");
    item(load, "Tolvane Help")->trigger();
    auto* help = qobject_cast<HelpPage*>(world_->navigator.activePage());
    QVERIFY(help != nullptr);
    // The phrases are sought in the plain text, where markup cannot split them.
    const QString text = requireControl<QTextBrowser>(help, "HelpText")->toPlainText();
    QVERIFY(text.contains("Repeating a run"));
    QVERIFY(text.contains("Saved networks"));
}

void tst_Menus::aboutNamesTheVersionAndTheLicences()
{
    Page* load = open("load");
    item(load, "About Tolvane")->trigger();
    QCOMPARE(world_->messages.messages().size(), 1);
    const Message about = world_->messages.messages().first();
    QCOMPARE(about.title, QStringLiteral("About Tolvane"));
    // The "\r" straight after the version makes the match exact: an expected 1.2 would not pass
    // for 1.20.
    QVERIFY(about.text.startsWith("Tolvane " TOLVANE_TEST_VERSION "\r"));
    QVERIFY(about.text.contains("LGPL"));
    QVERIFY(about.text.endsWith("\rTolvane's own code: MIT licence."));
}

void tst_Menus::trainingMenuPressesTheSetupPagesButtons()
{
    auto* setup = qobject_cast<Multilayer*>(open("setup"));
    requireControl<QLineEdit>(setup, "SweepsBox")->setText("15");
    item(setup, "Continue Training")->trigger();   // hidden before a run: nothing
    QCOMPARE(world_->state->EpochCount, 0);
    item(setup, "Start Training")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!setup->trainingRunning(), 60000);
    QCOMPARE(world_->state->EpochCount, 15);
    item(setup, "Continue Training")->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!setup->trainingRunning(), 60000);
    // Continuing adds another 15 sweeps to the 15 done; a run begun anew would show 15 again.
    QCOMPARE(world_->state->EpochCount, 30);
    item(setup, "Test Recall")->trigger();
    QVERIFY(qobject_cast<TestMultilayer*>(world_->navigator.activePage()) != nullptr);
}

// A run that would never end (all hits, with a hit criterion of 0).
void tst_Menus::escapeStopsARunAndNothingElseActsMeanwhile()
{
    auto* setup = qobject_cast<Multilayer*>(open("setup"));
    requireControl<QCheckBox>(setup, "Check1", 0)->setChecked(false);
    requireControl<QLineEdit>(setup, "MinErrorBox")->setText("0");
    clickOn(requireControl<QPushButton>(setup, "StartTraining"));
    QVERIFY(setup->trainingRunning());
    QVERIFY(press(setup, QKeySequence("Ctrl+O")));
    QVERIFY(press(setup, QKeySequence("Ctrl+Q")));
    // Triggered directly, past the keyboard, this item must be just as idle as the two shortcuts.
    // The checks that follow show it: the run is still on, one page is loaded, the program has not
    // ended and no file was asked for.
    item(setup, "Open Network...")->trigger();
    QVERIFY(setup->trainingRunning());
    QCOMPARE(world_->navigator.loadedCount(), 1);
    QVERIFY(!world_->navigator.hasEnded());
    QVERIFY(world_->files.asked().isEmpty());
    QVERIFY(press(setup, QKeySequence(Qt::Key_Escape)));
    // The run need not be over when the key press returns, so its end is waited for. The count
    // above 0 then shows that sweeps had been made and were kept.
    QTRY_VERIFY_WITH_TIMEOUT(!setup->trainingRunning(), 60000);
    QVERIFY(world_->state->EpochCount > 0);
}

void tst_Menus::theLoadPageOpensWhereTheLastFileWasRead()
{
    QTemporaryDir settings;
    // The memory is kept in a file of the temporary folder, so the test neither reads nor changes
    // the user's own settings. It is handed to the routes before a page is opened.
    ProgramMemory memory(settings.filePath("Tolvane.ini"));
    world_->routes.useProgramMemory(memory);
    QDir(directory_->path()).mkdir("elsewhere");
    writeFile(directory_->filePath("elsewhere"), "and.net", "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0 0 0 1\n");
    auto* load = qobject_cast<LoadFile*>(open("load"));
    load->openFile(directory_->filePath("elsewhere/and.net"));
    QCOMPARE(world_->state->PatternFileName, std::string("and.net"));
    QCOMPARE(memory.lastPatternFolder(), std::optional<QString>(directory_->filePath("elsewhere")));
    load->unload();
    auto* again = qobject_cast<LoadFile*>(open("load"));
    // Comparing QDir objects compares folders, so two spellings of the same path still match.
    QCOMPARE(QDir(requireControl<FileList>(again, "File1")->path()), QDir(directory_->filePath("elsewhere")));
}

void tst_Menus::recentFilesReopenAndForgetClearsThem()
{
    QTemporaryDir settings;
    ProgramMemory memory(settings.filePath("Tolvane.ini"));
    world_->routes.useProgramMemory(memory);
    Page* post = open("post-training");
    const QString saved = directory_->filePath("xor.tolnet");
    world_->files.chooseFiles({saved});
    item(post, "Save Network...")->trigger();
    QCOMPARE(memory.recentNetworks(), QStringList{saved});
    // The pattern file is put into the memory directly, so that forgetting has something to clear
    // in both lists.
    memory.rememberPatternFile(directory_->filePath("xor.net"));

    // The File menu lists them when it opens.
    auto* bar = post->findChild<QMenuBar*>(QStringLiteral("MenuBar"));
    QMenu* file = bar->actions().first()->menu();
    QMenu* recentNetworks = nullptr;
    for (QAction* action : file->actions())
        if (action->text() == "Recent N&etworks") recentNetworks = action->menu();
    QVERIFY(recentNetworks != nullptr);
    // The signal is sent by hand, which fills the list without a menu popping up and waiting for
    // the mouse.
    emit recentNetworks->aboutToShow();
    QCOMPARE(recentNetworks->actions().size(), 1);
    recentNetworks->actions().first()->trigger();
    destroyUnloadedPages();
    QVERIFY(qobject_cast<TestMultilayer*>(world_->navigator.activePage()) != nullptr);
    QCOMPARE(world_->state->EpochCount, 20);

    // The page is asked for again, since the one that post points to may have been destroyed
    // above.
    Page* reopened = world_->navigator.activePage();
    item(reopened, "Forget Recent Files, Folders And Window Places")->trigger();
    QVERIFY(memory.recentNetworks().isEmpty());
    QVERIFY(memory.recentPatternFiles().isEmpty());
    QVERIFY(!memory.lastPatternFolder());
}

void tst_Menus::aPageOpensWhereItsWindowWas()
{
    QTemporaryDir settings;
    ProgramMemory memory(settings.filePath("Tolvane.ini"));
    world_->routes.useProgramMemory(memory);
    Page* load = open("load");
    QVERIFY(QTest::qWaitForWindowExposed(load));
    // The size is made different from the opening one, as a page that ignored the memory would
    // otherwise pass.
    QVERIFY(resizePage(load, load->size() + QSize(-60, -40)));
    const QSize left = load->size();
    load->unload();
    // Unloading stores the window's place under the class name with its namespace.
    QVERIFY(memory.geometry("tolvane::LoadFile"));
    Page* again = open("load");
    QVERIFY(QTest::qWaitForWindowExposed(again));
    QCOMPARE(again->size(), left);
}

QTEST_MAIN(tst_Menus)
#include "tst_menus.moc"
