// The road through the pages: load page, setup page, start-range pages and
// back, with the setup page's labels refreshed on each activation; and the
// frame every page sits in: bars only below the design size, and a layout that
// fits that size with nothing overlapping or cut.

#include "BiasStart.h"
#include "ControlNames.h"
#include "FileLists.h"
#include "Generalize.h"
#include "LoadFile.h"
#include "Multilayer.h"
#include "PageFrame.h"
#include "PageTestSupport.h"
#include "SaveResults.h"
#include "WeightStart.h"

#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

// The helpers below look controls up on whichever page is on top at the moment of the call, so the
// same call before and after a page change can reach different pages. A test therefore has to
// bring up the right page first. Each test starts with a new world and directory from init().
class tst_Workflow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void loadSetupStartRangesAndBack();
    void pageFrameBars_data();
    void pageFrameBars();
    void layoutFitsTheDesignSize_data();
    void layoutFitsTheDesignSize();

private:
    Page* loadPage(const QString& kind);
    // Asks the navigator anew at each call. A pointer kept from an earlier call, like setup in the
    // walk below, is what lets a test tell the same page coming back from a new page of the same
    // class.
    Page* top() const { return world_->navigator.activePage(); }
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        // With no page on top, or no such control on it, the result is null, and the warning puts
        // the missing name in the test log.
        T* found = top() ? findControl<T>(top(), name) : nullptr;
        if (!found) qWarning("no control %s on the page on top", qPrintable(name));
        return found;
    }
    // QAbstractButton is the common base of push buttons and radio buttons, so one helper serves
    // both kinds.
    void click(const QString& name) { clickOn(control<QAbstractButton>(name)); }
    // setText() replaces the whole text in one step. It emits textChanged but not textEdited,
    // which Qt keeps for edits made by the user.
    void type(const QString& box, const QString& text) { control<QLineEdit>(box)->setText(text); }
    QStringList settingsLabels() const;

    // Declared before world_, so that even without cleanup() the members would be destroyed in the
    // right order: the world first, then the directory.
    std::unique_ptr<PatternFileDirectory> directory_;
    std::unique_ptr<PageWorld> world_;
};

void tst_Workflow::initTestCase()
{
    // Captions are compared as exact text such as "Minimum Weight = 0.2", so the decimal sign must
    // not depend on the language of the machine that runs the tests.
    QLocale::setDefault(QLocale::c());
    // The design sizes below are twips divided by 15, which gives pixels at 96 dots per inch: 1440
    // twips per inch / 96 = 15. At another density the sizes would not match, and a failure here
    // stops the whole run before the first test.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
}

void tst_Workflow::init()
{
    // The directory is made before the world and outlives it, so it is there for as long as a page
    // exists.
    directory_ = std::make_unique<PatternFileDirectory>();
    world_ = std::make_unique<PageWorld>();
}

void tst_Workflow::cleanup()
{
    // The reverse of init(): first the world, then the pages that were unloaded but not yet
    // destroyed, and the directory last.
    world_.reset();
    destroyUnloadedPages();
    directory_.reset();
}

// Reads what the page displays, not what the state holds, so a label that was not refreshed shows
// up as a difference. The order is fixed: weight maximum, minimum and sign, then the same three
// for the threshold.
QStringList tst_Workflow::settingsLabels() const
{
    QStringList texts;
    for (const char* name :
         {"MaxWtLabel", "MinWtLabel", "WtSignLabel", "MaxBiasLabel", "MinBiasLabel", "BiasSignLabel"})
        texts.append(captionOf(control(name)));
    return texts;
}

void tst_Workflow::loadSetupStartRangesAndBack()
{
    world_->loadAndShow<LoadFile>();
    auto* files = control<FileList>("File1");
    PAGETEST_WAIT_VERIFY(files->selectFile("xor.net"));
    // Return acts on the selected file, so the selection has to be in place before the key is
    // sent.
    QTest::keyClick(files, Qt::Key_Return);
    click("NextPage");
    destroyUnloadedPages();

    // The setup page, fresh: defaults, the file's hidden count, layers sized.
    QVERIFY(qobject_cast<Multilayer*>(top()));
    // A count of 1 shows that the load page did not stay loaded behind the setup page.
    QCOMPARE(world_->navigator.loadedCount(), 1);
    // Kept for the comparisons further down: after each start-range page this same object must be
    // on top again, not a second setup page.
    Page* setup = top();
    QCOMPARE(captionOf(control("FileLabel")), QStringLiteral("Training: xor.net"));
    QCOMPARE(captionOf(control("HiddenUnitsBox")), QStringLiteral("2"));
    // Units are counted from 1, so a layer has one element more than it has units: 2 inputs + 1 =
    // 3.
    QCOMPARE(world_->state->InputUnits.size(), std::size_t(3));
    QCOMPARE(settingsLabels(),
             (QStringList{"Maximum Weight = 0.1", "Minimum Weight = 0", "Weight Sign = Both",
                          "Maximum Threshold = 0", "Minimum Threshold = 0", "Threshold Sign = Both"}));

    // Weights: slider and box, a sign, accepted; the page closes.
    click("OptionNoDefaultWts");
    QVERIFY(qobject_cast<WeightStart*>(top()));
    // The slider counts hundredths: position 80 must appear in the box as 0.8.
    control<QSlider>("MaxWtSlider")->setSliderPosition(80);
    QCOMPARE(captionOf(control("MaxWtBox")), QStringLiteral("0.8"));
    type("MinWtBox", "0.2");
    click("NegWtOption");
    click("UseButton");
    destroyUnloadedPages();

    QCOMPARE(top(), setup);
    // The sign is kept apart from the range. Choosing Neg leaves 0.8 and 0.2 as they were entered.
    QCOMPARE(settingsLabels(),
             (QStringList{"Maximum Weight = 0.8", "Minimum Weight = 0.2", "Weight Sign = Neg",
                          "Maximum Threshold = 0", "Minimum Threshold = 0", "Threshold Sign = Both"}));

    // Thresholds the same way.
    click("OptionNoDefaultBias");
    QVERIFY(qobject_cast<BiasStart*>(top()));
    type("MaxBiasBox", "1.5");
    type("MinBiasBox", "0.5");
    click("PosBiasOption");
    click("UseButton");
    destroyUnloadedPages();

    QCOMPARE(top(), setup);
    // Comparing all six captions also shows that the threshold page left the weight settings
    // alone.
    QCOMPARE(settingsLabels(),
             (QStringList{"Maximum Weight = 0.8", "Minimum Weight = 0.2", "Weight Sign = Neg",
                          "Maximum Threshold = 1.5", "Minimum Threshold = 0.5", "Threshold Sign = Pos"}));

    // The default thresholds are in force at once, but shown only on the next
    // activation: here after the weight page, opened again and closed with its
    // close box, which leaves the weight range and resets its sign.
    click("OptionDefaultBias");
    QCOMPARE(world_->state->MaxStartBias, 0.0);
    QCOMPARE(captionOf(control("MaxBiasLabel")), QStringLiteral("Maximum Threshold = 1.5"));
    click("OptionNoDefaultWts");
    QVERIFY(qobject_cast<WeightStart*>(top()));
    // The page opens with its own 1.00 and 0.00, not with the accepted 0.8 and 0.2. Closing it
    // without UseButton must not carry these numbers into the state, which the label check after
    // the close confirms.
    QCOMPARE(captionOf(control("MaxWtBox")), QStringLiteral("1.00"));
    QCOMPARE(captionOf(control("MinWtBox")), QStringLiteral("0.00"));
    top()->close();
    destroyUnloadedPages();

    QCOMPARE(top(), setup);
    QCOMPARE(settingsLabels(),
             (QStringList{"Maximum Weight = 0.8", "Minimum Weight = 0.2", "Weight Sign = Both",
                          "Maximum Threshold = 0", "Minimum Threshold = 0", "Threshold Sign = Both"}));
    QVERIFY(world_->messages.messages().isEmpty());
}

Page* tst_Workflow::loadPage(const QString& kind)
{
    // Set before the page is loaded, so that the page already finds it when it starts up.
    world_->state->FreshStart = true;
    if (kind == "load") return world_->loadAndShow<LoadFile>();
    if (kind == "setup") return world_->loadAndShow<Multilayer>();
    if (kind == "weights") return world_->loadAndShow<WeightStart>();
    if (kind == "generalisation") return world_->loadAndShow<Generalize>();
    if (kind == "report") return world_->loadAndShow<SaveResults>();
    // The kind "thresholds" has no test of its own and ends here, as would a misspelt kind.
    return world_->loadAndShow<BiasStart>();
}

void tst_Workflow::pageFrameBars_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("designPixels");   // design twips / 15
    QTest::addColumn<QSize>("change");         // window size = design size + change
    QTest::addColumn<bool>("horizontalBar");
    QTest::addColumn<bool>("verticalBar");

    // Four pages with five window sizes each give 20 rows.
    const QList<std::pair<const char*, QSize>> pages{{"load", QSize(719, 636)},
                                                     {"setup", QSize(951, 649)},
                                                     {"weights", QSize(786, 633)},
                                                     {"thresholds", QSize(777, 608)}};
    for (const auto& [kind, design] : pages) {
        QTest::addRow("%s: at the design size", kind) << kind << design << QSize(0, 0) << false << false;
        QTest::addRow("%s: above it", kind) << kind << design << QSize(60, 40) << false << false;
        // The other direction gets 40 pixels to spare. A horizontal bar takes some height itself,
        // and at exactly the design height that alone would call up the vertical bar too. The next
        // row does the same the other way round.
        QTest::addRow("%s: narrower", kind) << kind << design << QSize(-100, 40) << true << false;
        QTest::addRow("%s: lower", kind) << kind << design << QSize(40, -100) << false << true;
        QTest::addRow("%s: smaller both ways", kind) << kind << design << QSize(-200, -200) << true << true;
    }
}

void tst_Workflow::pageFrameBars()
{
    QFETCH(QString, kind);
    QFETCH(QSize, designPixels);
    QFETCH(QSize, change);
    QFETCH(bool, horizontalBar);
    QFETCH(bool, verticalBar);
    Page* page = loadPage(kind);
    QVERIFY(QTest::qWaitForWindowExposed(page));
    QCOMPARE(page->frame()->designPixels(), designPixels);

    // The menu bar above the frame takes its own room: the frame keeps the rest.
    const auto* menus = page->findChild<QMenuBar*>(QStringLiteral("MenuBar"));
    const QSize menuRoom(0, menus != nullptr ? menus->height() : 0);
    // So does the setup page's error curve beside it.
    const auto* panel = page->findChild<QWidget*>(QStringLiteral("LiveCurvePanel"));
    const QSize panelRoom(panel != nullptr ? panel->width() : 0, 0);
    // For the setup page made narrower the window becomes 951 - 100 + panel width by 649 + 40 +
    // menu height, which leaves the frame exactly 851 x 689.
    QVERIFY(resizePage(page, designPixels + change + menuRoom + panelRoom));

    QCOMPARE(page->frame()->horizontalScrollBar()->isVisible(), horizontalBar);
    QCOMPARE(page->frame()->verticalScrollBar()->isVisible(), verticalBar);
    // The corner fills the square where two bars meet, so it belongs on the page just when both
    // are there.
    QCOMPARE(page->frame()->corner()->isVisible(), horizontalBar && verticalBar);
    // Scrolled to the far end, the content's last pixel is in view.
    page->frame()->horizontalScrollBar()->setValue(page->frame()->horizontalScrollBar()->maximum());
    page->frame()->verticalScrollBar()->setValue(page->frame()->verticalScrollBar()->maximum());
    const QWidget* content = page->content();
    // bottomRight() of a QRect is the last pixel inside it, (width - 1, height - 1), so contains()
    // needs no correction by one.
    const QPoint lastPixel = content->mapTo(page->frame()->viewport(), content->rect().bottomRight());
    QVERIFY(page->frame()->viewport()->rect().contains(lastPixel));
}

void tst_Workflow::layoutFitsTheDesignSize_data()
{
    QTest::addColumn<QString>("kind");
    for (const char* kind : {"load", "setup", "weights", "thresholds", "generalisation", "report"})
        QTest::newRow(kind) << kind;
}

// With every control shown (also those a file read or a run shows later),
// each named control has at least the room its text needs, lies inside its
// container and overlaps none of its neighbours.
void tst_Workflow::layoutFitsTheDesignSize()
{
    QFETCH(QString, kind);
    Page* page = loadPage(kind);
    QWidget* content = page->content();
    // The pattern ".+" leaves out widgets without a name. The search goes through all levels, so
    // controls inside group boxes and other containers are found too.
    const QList<QWidget*> controls = content->findChildren<QWidget*>(QRegularExpression(".+"));
    for (QWidget* control : controls) {
        // A control inside a container that is itself hidden stays as it is, since showing it
        // would not bring it onto the page.
        if (control->isHidden() && control->parentWidget()->isVisibleTo(page)) control->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(page));
    // Showing a control merely schedules a new layout. Activating it here makes the geometry read
    // below the final one.
    content->layout()->activate();

    QList<QWidget*> named;
    for (QWidget* control : controls) {
        if (control->objectName() == "Content" || !control->isVisibleTo(page)) continue;
        // Parts of composite controls (a list's viewport, spin arrows) are the control's business.
        if (control->objectName().startsWith("qt_") || control->objectName() == "Up"
            || control->objectName() == "Down")
            continue;
        named.append(control);
    }
    // Guards against an empty check: if the controls lost their names, the loop below would pass
    // without having looked at anything.
    QVERIFY(named.size() > 10);
    for (QWidget* control : named) {
        const QString name = control->objectName();
        // The hint is raised to an explicit minimum and then capped by the maximum. A hint of 80 x
        // 20 with a minimum width of 100 and a maximum width of 90 gives 90 x 20.
        QSize least =
            control->minimumSizeHint().expandedTo(control->minimumSize()).boundedTo(control->maximumSize());
        // Wrapped text needs more height the narrower it is, so the height is asked for at the
        // width the control really got.
        if (control->hasHeightForWidth())
            least.setHeight(std::max(least.height(), control->heightForWidth(control->width())));
        QVERIFY2(control->width() >= least.width() && control->height() >= least.height(),
                 qPrintable(QStringLiteral("%1 is %2x%3, needs %4x%5")
                                .arg(name)
                                .arg(control->width())
                                .arg(control->height())
                                .arg(least.width())
                                .arg(least.height())));
        // geometry() is given in the parent's coordinates, and so is the parent's rect(), so the
        // two can be compared directly.
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()),
                 qPrintable(name + " reaches outside " + control->parentWidget()->objectName()));
        for (QWidget* other : named) {
            // Geometries can be compared just between children of one parent. The order of the
            // names makes each pair come up once instead of twice.
            if (other != control && other->parentWidget() == control->parentWidget()
                && name < other->objectName())
                QVERIFY2(!control->geometry().intersects(other->geometry()),
                         qPrintable(name + " overlaps " + other->objectName()));
        }
    }
}

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it, or the
// program would not link.
QTEST_MAIN(tst_Workflow)
#include "tst_workflow.moc"
