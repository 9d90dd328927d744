// Loading, showing, hiding and unloading pages, the order in which pages are
// activated, and when the program ends.

#include "MessageService.h"
#include "Navigator.h"
#include "ScriptedMessageService.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace tolvane;

namespace {

// A page that writes each handler it runs into a shared log.
class RecordingPage : public Page {
public:
    // The log is held by reference and must outlive the page. All pages of a test write to the
    // same list, which is what makes the order of handlers across pages visible. At 15 twips a
    // pixel the design size is 400 x 300 pixels, the size resizeRunsTheResizeHandler counts from.
    RecordingPage(const PageServices& services, QString name, QStringList& log)
        : Page(services, QSize(6000, 4500)), name_(std::move(name)), log_(log)
    {
    }

    // Counted instead of logged: how many resize events arrive depends on the window system, and
    // extra entries would upset the exact comparison of the log.
    int resizes = 0;

protected:
    void onLoad() override { log_.append(name_ + " loaded"); }
    void onActivate() override { log_.append(name_ + " activated"); }
    void onResize() override { ++resizes; }

private:
    QString name_;
    QStringList& log_;
};

}   // namespace

class tst_Navigator : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void activation_data();
    void activation();
    void unloadDestroysThePageLater();
    void resizeRunsTheResizeHandler();
    void lastUnloadEndsTheProgram();
    void unloadingBeforeLoadingTheNextPageDoesNotEnd();
    void aHiddenPageKeepsTheProgramRunning();
    void endProgramClosesEveryPageAtOnce();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();

private:
    RecordingPage* load(const QString& name);
    RecordingPage* page(const QString& name) const;
    void run(const QString& operation);
    static void runQueuedCalls(Navigator& navigator);

    // Declared before navigator_ and therefore destroyed after it; the pages are built with both.
    std::unique_ptr<ScriptedMessageService> messages_;
    std::unique_ptr<Navigator> navigator_;
    QStringList log_;
    // Each QPointer turns null when its page is destroyed, so a test can ask for a page by name
    // even after its deletion.
    QHash<QString, QPointer<RecordingPage>> pages_;
};

void tst_Navigator::init()
{
    // cleanup has already destroyed the previous navigator when this replaces the service its
    // pages were given.
    messages_ = std::make_unique<ScriptedMessageService>();
    navigator_ = std::make_unique<Navigator>();
    log_.clear();
    pages_.clear();
}

void tst_Navigator::cleanup()
{
    navigator_.reset();
    // deleteLater waits for the event loop. Delivering the deferred deletions here keeps pages of
    // one test from living on into the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RecordingPage* tst_Navigator::load(const QString& name)
{
    // The arguments after the type go on to the RecordingPage constructor. The page is loaded but
    // not shown.
    RecordingPage* loaded =
        navigator_->load<RecordingPage>(PageServices{*navigator_, *messages_}, name, log_);
    // Loading a name again replaces its entry, so page("B") then means the new page.
    pages_.insert(name, loaded);
    return loaded;
}

// An unknown name and a destroyed page both give null.
RecordingPage* tst_Navigator::page(const QString& name) const { return pages_.value(name); }

// "load A", "show A", "hide A", "unload A", "close A" (the window's close box);
// the window system: "click A" (the user moves to page A), "leave A" and
// "return A" (to another program and back). Every operation lets the window
// system answer before the next.
void tst_Navigator::run(const QString& operation)
{
    // "close A" splits into the verb "close" and the name "A"; at(1) requires that every operation
    // names a page.
    const QStringList words = operation.split(QLatin1Char(' '));
    const QString& verb = words.at(0);
    const QString& name = words.at(1);
    if (verb == "load")
        load(name);
    else if (verb == "show")
        page(name)->showPage();
    else if (verb == "hide")
        page(name)->hidePage();
    else if (verb == "unload")
        page(name)->unload();
    else if (verb == "close")
        page(name)->close();
    else if (verb == "click") {
        // Activation is only a request to the window system, so the step waits until the page
        // really is the active window.
        page(name)->activateWindow();
        QTRY_VERIFY(page(name)->isActiveWindow());
    } else if (verb == "leave" || verb == "return") {
        // The events go straight to the page and no other page becomes active in between, which is
        // how a switch to another program differs from a click on a page beneath.
        QEvent change(verb == "leave" ? QEvent::WindowDeactivate : QEvent::WindowActivate);
        QCoreApplication::sendEvent(page(name), &change);
    } else
        QFAIL(qPrintable("unknown operation " + operation));
    QTest::qWait(5);
}

void tst_Navigator::runQueuedCalls(Navigator& navigator)
{
    // Delivers the calls queued for the navigator and nothing else, neither window events nor
    // deletions. It stands for the return to the event loop, the point at which the navigator
    // finds out whether any page is still loaded.
    QCoreApplication::sendPostedEvents(&navigator, QEvent::MetaCall);
}

void tst_Navigator::activation_data()
{
    QTest::addColumn<QStringList>("operations");
    QTest::addColumn<QStringList>("expectedLog");

    QTest::newRow("loading runs the load handler only") << QStringList{"load A"} << QStringList{"A loaded"};
    QTest::newRow("first show activates")
        << QStringList{"load A", "show A"} << QStringList{"A loaded", "A activated"};
    QTest::newRow("showing the page on top again does not")
        << QStringList{"load A", "show A", "show A"} << QStringList{"A loaded", "A activated"};
    // Page A is activated twice, once when first shown and once when B goes and uncovers it.
    QTest::newRow("unloading the page above activates the one beneath")
        << QStringList{"load A", "show A", "load B", "show B", "unload B"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated", "A activated"};
    QTest::newRow("the close box unloads like a close button")
        << QStringList{"load A", "show A", "load B", "show B", "close B"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated", "A activated"};
    QTest::newRow("hiding the page above activates the one beneath, showing it again it")
        << QStringList{"load A", "show A", "load B", "show B", "hide B", "show B"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated", "A activated", "B activated"};
    // B stays on top throughout, so the log ends with its first activation.
    QTest::newRow("unloading a page beneath leaves the top alone")
        << QStringList{"load A", "show A", "load B", "show B", "unload A"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated"};
    // Showing A moves it above B, so the order from the bottom is B, A; unloading A then uncovers
    // B and activates it again.
    QTest::newRow("a page shown again from beneath comes on top")
        << QStringList{"load A", "show A", "load B", "show B", "show A", "unload A"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated", "A activated", "B activated"};
    QTest::newRow("three pages close from the top down")
        << QStringList{"load A", "show A", "load B", "show B", "load C", "show C", "unload C", "unload B"}
        << QStringList{"A loaded", "A activated", "B loaded",    "B activated",
                       "C loaded", "C activated", "B activated", "A activated"};
    QTest::newRow("moving to a page beneath activates it once, and back the other")
        << QStringList{"load A", "show A", "load B", "show B", "click A", "click B"}
        << QStringList{"A loaded", "A activated", "B loaded", "B activated", "A activated", "B activated"};
    QTest::newRow("coming back from another program is no activation")
        << QStringList{"load A", "show A", "leave A", "return A"} << QStringList{"A loaded", "A activated"};
    // After the two clicks B is on top again. Closing a window can also make the window system
    // activate another one, yet the uncovered A may be logged only once.
    QTest::newRow("the page uncovered when the top closes is activated once")
        << QStringList{"load A", "show A", "load B", "show B", "click A", "click B", "unload B"}
        << QStringList{"A loaded",    "A activated", "B loaded",   "B activated",
                       "A activated", "B activated", "A activated"};
    // The second "B loaded" shows that a new page is built and the unloaded one is not brought
    // back.
    QTest::newRow("a page loaded and shown again is loaded afresh")
        << QStringList{"load A", "show A", "load B", "show B", "unload B", "load B", "show B"}
        << QStringList{"A loaded",    "A activated", "B loaded",   "B activated",
                       "A activated", "B loaded",    "B activated"};
}

void tst_Navigator::activation()
{
    QFETCH(QStringList, operations);
    QFETCH(QStringList, expectedLog);

    for (const QString& operation : operations) run(operation);

    // The whole list is compared, so an extra, missing or misplaced handler fails the row.
    QCOMPARE(log_, expectedLog);
}

void tst_Navigator::unloadDestroysThePageLater()
{
    QPointer<RecordingPage> a = load("A");
    a->showPage();

    a->unload();

    QVERIFY(!a.isNull());   // its own handler may still be running
    QVERIFY(!a->isVisible());
    // For the navigator the page is gone at once, although the object lives until the deferred
    // deletion is delivered.
    QVERIFY(!navigator_->isLoaded(a));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(a.isNull());
}

void tst_Navigator::resizeRunsTheResizeHandler()
{
    RecordingPage* a = load("A");
    a->showPage();
    QVERIFY(QTest::qWaitForWindowExposed(a));
    // Read after the window is exposed, because showing it may already have caused resize events.
    const int before = a->resizes;

    a->resize(a->width() - 50, a->height() - 40);

    // Asks for more than before and not for an exact number, since one change of size may bring
    // several events.
    QTRY_VERIFY(a->resizes > before);
    // 400 - 50 = 350 and 300 - 40 = 260.
    QCOMPARE(a->size(), QSize(350, 260));
}

void tst_Navigator::lastUnloadEndsTheProgram()
{
    QSignalSpy ended(navigator_.get(), &Navigator::programEnded);
    load("A")->showPage();
    load("B")->showPage();

    page("B")->unload();
    runQueuedCalls(*navigator_);
    // A is still loaded, so the queued check must not end the program.
    QCOMPARE(ended.count(), 0);

    page("A")->unload();
    runQueuedCalls(*navigator_);
    QCOMPARE(ended.count(), 1);
    QVERIFY(navigator_->hasEnded());
}

// The load page unloads itself and the setup page takes over within one handler;
// whichever order the handler does that in, the program goes on.
void tst_Navigator::unloadingBeforeLoadingTheNextPageDoesNotEnd()
{
    QSignalSpy ended(navigator_.get(), &Navigator::programEnded);
    load("A")->showPage();

    // From here until B is loaded no page is loaded at all. Ending the program inside unload would
    // fail this test; the check has to wait for the queued call, which finds B.
    page("A")->unload();
    load("B")->showPage();
    runQueuedCalls(*navigator_);

    QCOMPARE(ended.count(), 0);
    QCOMPARE(navigator_->activePage(), page("B"));
}

void tst_Navigator::aHiddenPageKeepsTheProgramRunning()
{
    QSignalSpy ended(navigator_.get(), &Navigator::programEnded);
    load("A")->showPage();
    load("B")->showPage();

    page("A")->hidePage();
    page("B")->unload();
    runQueuedCalls(*navigator_);

    QCOMPARE(ended.count(), 0);
    // Loaded pages count, visible or not. A is the one left, and as it is hidden there is no
    // active page.
    QCOMPARE(navigator_->loadedCount(), 1);
    QCOMPARE(navigator_->activePage(), nullptr);
}

void tst_Navigator::endProgramClosesEveryPageAtOnce()
{
    QSignalSpy ended(navigator_.get(), &Navigator::programEnded);
    load("A")->showPage();
    load("B")->showPage();
    // Loaded but never shown; endProgram has to close such a page as well.
    load("C");
    log_.clear();

    page("B")->endProgram();

    // Checked before any queued call is delivered: unlike the end after a last unload, this one is
    // signalled within endProgram itself.
    QCOMPARE(ended.count(), 1);
    QCOMPARE(navigator_->loadedCount(), 0);
    QCOMPARE(navigator_->activePage(), nullptr);
    QVERIFY(log_.isEmpty());   // nobody is activated on the way out
    // The pages are hidden but not yet destroyed, so the pointers can still be used here; after
    // the deferred deletions they must be null.
    for (const char* name : {"A", "B", "C"}) QVERIFY(!page(name)->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* name : {"A", "B", "C"}) QVERIFY(page(name) == nullptr);
    runQueuedCalls(*navigator_);
    // A check still queued from the unloading must not signal the end a second time.
    QCOMPARE(ended.count(), 1);
}

void tst_Navigator::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<int>("clicks");
    QTest::newRow("Return on the focused button") << int(Qt::Key_Return) << true << 1;
    QTest::newRow("Enter of the keypad") << int(Qt::Key_Enter) << true << 1;
    QTest::newRow("Space as before") << int(Qt::Key_Space) << true << 1;
    // With the focus in the line edit, Return must not reach the button, so it may not act as a
    // default button of the window.
    QTest::newRow("Return with the focus elsewhere") << int(Qt::Key_Return) << false << 0;
}

void tst_Navigator::enterPressesTheFocusedButton()
{
    QFETCH(int, key);
    QFETCH(bool, focused);
    QFETCH(int, clicks);
    RecordingPage* shown = load("A");
    auto* button = new QPushButton(QStringLiteral("Go"), shown->content());
    auto* box = new QLineEdit(shown->content());
    box->move(0, 40);
    shown->showPage();
    // A widget has the keyboard focus only while its window is active, so this must come before
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(shown));
    // The cast gives both branches a common type; the conditional operator finds none for two
    // unrelated widget classes.
    QWidget* target = focused ? static_cast<QWidget*>(button) : box;
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());
    QSignalSpy clicked(button, &QPushButton::clicked);
    QTest::keyClick(target, Qt::Key(key));
    QCOMPARE(clicked.count(), clicks);
}

QTEST_MAIN(tst_Navigator)
#include "tst_navigator.moc"
