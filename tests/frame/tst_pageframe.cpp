// The page frame: content at the design size, bars and corner only when the
// window is smaller, arrow steps, the opening size and keyboard scrolling.

#include "Navigator.h"
#include "PageFrame.h"
#include "ScriptedMessageService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using namespace tolvane;

namespace {

// Checks the frame that holds a page's content at a design size given in twips and scrolls it when
// the window is smaller. The page tests load a FramedPage through a fresh Navigator, show it,
// change the window size and read the place and visibility of content, bars and corner. Window
// sizes settle late, so showPage and resize wait before anything is measured, and their results
// have to be checked. The expected pixels assume 15 twips each, which initTestCase confirms first.
class FramedPage : public Page {
public:
    FramedPage(const PageServices& services, QSize designTwips) : Page(services, designTwips) {}
};

}   // namespace

class tst_PageFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void contentHasTheDesignSize_data();
    void contentHasTheDesignSize();
    void barsAndCorner_data();
    void barsAndCorner();
    void cornerFillsTheSquareBetweenTheBars();
    void barsScrollToTheContentsEdges();
    void enlargingHidesTheBarsAgain();
    void arrowStep_data();
    void arrowStep();
    void windowOpensAtTheDesignSize_data();
    void windowOpensAtTheDesignSize();
    void tabScrollsAControlIntoView();

private:
    FramedPage* showPage(QSize designTwips);
    static bool resize(QWidget* page, QSize size);

    std::unique_ptr<ScriptedMessageService> messages_;
    std::unique_ptr<Navigator> navigator_;
};

// The offscreen platform's screen has 96 logical dpi: 15 twips a pixel.
void tst_PageFrame::initTestCase()
{
    // A twip is 1/1440 inch, so 1440 / 96 = 15 twips a pixel. If this fails, Qt Test runs none of
    // the test functions, whose pixel values would all be off.
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96.0);
    QCOMPARE(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), 96.0);
}

void tst_PageFrame::init()
{
    messages_ = std::make_unique<ScriptedMessageService>();
    navigator_ = std::make_unique<Navigator>();
}

// The navigator goes first, while the message service given to its pages still exists; the next
// init replaces that one.
void tst_PageFrame::cleanup() { navigator_.reset(); }

FramedPage* tst_PageFrame::showPage(QSize designTwips)
{
    FramedPage* page = navigator_->load<FramedPage>(PageServices{*navigator_, *messages_}, designTwips);
    page->showPage();
    // Null means that the window never appeared, so callers verify the pointer before using it.
    if (!QTest::qWaitForWindowExposed(page)) return nullptr;
    return page;
}

// The window system answers a resize later, and the scroll area shows or
// hides its bars once the new range has reached it.
bool tst_PageFrame::resize(QWidget* page, QSize size)
{
    page->resize(size);
    // Gives up after the default waiting time of qWaitFor; a false result means that the window
    // system never granted the size.
    if (!QTest::qWaitFor([&] { return page->size() == size; })) return false;
    QCoreApplication::sendPostedEvents();
    return true;
}

void tst_PageFrame::contentHasTheDesignSize_data()
{
    QTest::addColumn<QSize>("designTwips");
    QTest::addColumn<QSize>("expectedPixels");

    // 10785 / 15 = 719 and 9540 / 15 = 636, with nothing left over.
    QTest::newRow("load page") << QSize(10785, 9540) << QSize(719, 636);
    QTest::newRow("setup page") << QSize(14265, 9735) << QSize(951, 649);
    QTest::newRow("weight start-range page") << QSize(11790, 9495) << QSize(786, 633);
    // 1007 / 15 = 67.13 goes down to 67 and 1013 / 15 = 67.53 goes up to 68, so cutting off the
    // fraction would fail on the height.
    QTest::newRow("parts of a pixel round to the nearest") << QSize(1007, 1013) << QSize(67, 68);
}

void tst_PageFrame::contentHasTheDesignSize()
{
    QFETCH(QSize, designTwips);
    QFETCH(QSize, expectedPixels);

    // The frame is never shown or put in a page: the content must have its size from the
    // constructor on.
    const PageFrame frame(designTwips);

    QCOMPARE(frame.content()->size(), expectedPixels);
    QCOMPARE(frame.designPixels(), expectedPixels);
}

void tst_PageFrame::barsAndCorner_data()
{
    QTest::addColumn<QSize>("windowSize");
    QTest::addColumn<bool>("horizontalBar");
    QTest::addColumn<bool>("verticalBar");

    // Design size 6,000 x 4,500 twips: 400 x 300 pixels. A bar takes room
    // from the other direction, so narrowing alone shows a single bar only
    // where the height has room for the bar as well.
    QTest::newRow("at the design size") << QSize(400, 300) << false << false;
    QTest::newRow("above the design size") << QSize(520, 410) << false << false;
    // One pixel short in width brings the horizontal bar; 400 pixels of height leave 300 for the
    // content beside it.
    QTest::newRow("narrower, with height to spare") << QSize(399, 400) << true << false;
    QTest::newRow("lower, with width to spare") << QSize(500, 299) << false << true;
    QTest::newRow("narrower and lower") << QSize(300, 200) << true << true;
    // The horizontal bar takes its thickness from a height that was just enough, so less than 300
    // pixels remain and the vertical bar follows.
    QTest::newRow("narrower at exactly the design height") << QSize(399, 300) << true << true;
}

void tst_PageFrame::barsAndCorner()
{
    QFETCH(QSize, windowSize);
    QFETCH(bool, horizontalBar);
    QFETCH(bool, verticalBar);
    FramedPage* page = showPage(QSize(6000, 4500));
    QVERIFY(page);

    QVERIFY(resize(page, windowSize));

    // The bars and the corner are looked up by object name, so these names have to stay as they
    // are in the frame.
    QCOMPARE(page->findChild<QScrollBar*>("HorFormScroll")->isVisible(), horizontalBar);
    QCOMPARE(page->findChild<QScrollBar*>("VerFormScroll")->isVisible(), verticalBar);
    QCOMPARE(page->findChild<QWidget*>("Corner")->isVisible(), horizontalBar && verticalBar);
}

void tst_PageFrame::cornerFillsTheSquareBetweenTheBars()
{
    FramedPage* page = showPage(QSize(6000, 4500));
    QVERIFY(page);
    QVERIFY(resize(page, QSize(300, 200)));
    const QWidget* across = page->frame()->horizontalScrollBar();
    const QWidget* down = page->frame()->verticalScrollBar();

    const QRect corner = page->frame()->corner()->geometry();

    // A scroll bar's own geometry is relative to its parent, which need not be the frame; mapping
    // brings both bars into the coordinates of the corner.
    const QRect acrossRect(across->mapTo(page->frame(), QPoint(0, 0)), across->size());
    const QRect downRect(down->mapTo(page->frame(), QPoint(0, 0)), down->size());
    // QRect::right() and bottom() give the last pixel inside the rectangle, so the neighbour
    // starts one further on.
    QCOMPARE(corner.left(), acrossRect.right() + 1);
    QCOMPARE(corner.top(), downRect.bottom() + 1);
    QCOMPARE(corner.width(), down->width());
    QCOMPARE(corner.height(), across->height());
    QCOMPARE(corner.bottomRight(), page->frame()->rect().bottomRight());
}

void tst_PageFrame::barsScrollToTheContentsEdges()
{
    FramedPage* page = showPage(QSize(6000, 4500));
    QVERIFY(page);
    QVERIFY(resize(page, QSize(300, 200)));
    PageFrame* frame = page->frame();

    frame->horizontalScrollBar()->setValue(frame->horizontalScrollBar()->maximum());
    frame->verticalScrollBar()->setValue(frame->verticalScrollBar()->maximum());

    const QRect shown =
        QRect(frame->content()->mapTo(frame->viewport(), QPoint(0, 0)), frame->content()->size());
    // With a bar b pixels thick the viewport is 300 - b wide and the furthest scroll is 100 + b.
    // The content's right edge then lies at 400 - (100 + b) = 300 - b, exactly the viewport's
    // edge; the same holds for the height.
    QCOMPARE(shown.bottomRight(), frame->viewport()->rect().bottomRight());
}

void tst_PageFrame::enlargingHidesTheBarsAgain()
{
    FramedPage* page = showPage(QSize(6000, 4500));
    QVERIFY(page);
    QVERIFY(resize(page, QSize(300, 200)));
    // Makes sure that bars and corner were there, so that their absence after enlarging means
    // something.
    QVERIFY(page->frame()->corner()->isVisible());

    QVERIFY(resize(page, QSize(450, 350)));

    QVERIFY(!page->frame()->horizontalScrollBar()->isVisible());
    QVERIFY(!page->frame()->verticalScrollBar()->isVisible());
    QVERIFY(!page->frame()->corner()->isVisible());
    QCOMPARE(page->frame()->content()->pos(), QPoint(0, 0));
}

void tst_PageFrame::arrowStep_data()
{
    QTest::addColumn<int>("arrowStep");

    QTest::newRow("setup page: 10 pixels") << 10;
    QTest::newRow("one pixel") << 1;
}

void tst_PageFrame::arrowStep()
{
    QFETCH(int, arrowStep);
    FramedPage* page = showPage(QSize(6000, 4500));
    QVERIFY(page);
    // Set before the window shrinks, so the step must survive the new scroll ranges that the
    // resize brings.
    page->frame()->setArrowStep(arrowStep);
    QVERIFY(resize(page, QSize(300, 200)));
    PageFrame* frame = page->frame();

    // The same action as a click on the bar's arrow: one step across and two down, so a step of 10
    // moves the content to (-10, -20).
    frame->horizontalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    frame->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    frame->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);

    // The content moves against the bars, hence the negative position. Both ranges are at least
    // 100 pixels, so even two steps of 10 are not cut short.
    QCOMPARE(frame->content()->pos(), QPoint(-arrowStep, -2 * arrowStep));
}

void tst_PageFrame::windowOpensAtTheDesignSize_data()
{
    QTest::addColumn<QSize>("designTwips");
    QTest::addColumn<QSize>("expectedPixels");   // empty: the screen's available size
    QTest::addColumn<bool>("bars");

    QTest::newRow("the screen has room") << QSize(6000, 4500) << QSize(400, 300) << false;
    // 30000 / 15 = 2000 pixels each way; the window must stop at the available size and show both
    // bars.
    QTest::newRow("larger than the screen") << QSize(30000, 30000) << QSize() << true;
}

void tst_PageFrame::windowOpensAtTheDesignSize()
{
    QFETCH(QSize, designTwips);
    QFETCH(QSize, expectedPixels);
    QFETCH(bool, bars);
    if (expectedPixels.isEmpty()) expectedPixels = QGuiApplication::primaryScreen()->availableSize();
    // The row for the oversized page makes sense only on a screen narrower than its 2000 pixels.
    QVERIFY2(expectedPixels.width() < 2000, "the screen is expected below 2,000 pixels wide");

    FramedPage* page = showPage(designTwips);
    QVERIFY(page);

    QCOMPARE(page->size(), expectedPixels);
    QCOMPARE(page->frame()->horizontalScrollBar()->isVisible(), bars);
    QCOMPARE(page->frame()->verticalScrollBar()->isVisible(), bars);
}

// A keyboard user reaches every control: Tab to one out of view scrolls the
// content until it shows.
void tst_PageFrame::tabScrollsAControlIntoView()
{
    // Loaded here and not through showPage, because the controls and the small window size have to
    // be in place before the page is shown.
    FramedPage* page = navigator_->load<FramedPage>(PageServices{*navigator_, *messages_}, QSize(6000, 4500));
    auto* first = new QLineEdit(page->content());
    first->setGeometry(10, 10, 80, 24);
    auto* farAway = new QPushButton(QStringLiteral("Exit"), page->content());
    // Ends at 380 x 284, inside the content of 400 x 300 but outside a window of 200 x 150.
    farAway->setGeometry(300, 260, 80, 24);
    page->resize(200, 150);
    page->showPage();
    QVERIFY(QTest::qWaitForWindowActive(page));
    first->setFocus();
    const QRect view = page->frame()->viewport()->rect();
    // The button must start out of view, or the last check would pass without any scrolling.
    QVERIFY(!view.contains(QRect(farAway->mapTo(page->frame()->viewport(), QPoint(0, 0)), farAway->size())));

    // Tab follows the order in which the controls were created, so it goes from the line edit to
    // the button.
    QTest::keyClick(first, Qt::Key_Tab);

    QVERIFY(farAway->hasFocus());
    // The whole button has to lie inside the viewport; a visible edge is not enough.
    QVERIFY(view.contains(QRect(farAway->mapTo(page->frame()->viewport(), QPoint(0, 0)), farAway->size())));
}

QTEST_MAIN(tst_PageFrame)
#include "tst_pageframe.moc"
