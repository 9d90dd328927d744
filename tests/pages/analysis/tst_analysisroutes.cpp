// The post-training page opens the three analysis pages from its list, and
// measures the network again when one of them closes above it.

#include "AnalysisWorld.h"
#include "JitterPlot.h"
#include "PlotSSEdata.h"
#include "ProbeNetwork.h"
#include "SurfacePage.h"
#include "TestMultilayer.h"
#include "WeightCanvas.h"
#include "WeightPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <QListWidget>
#include <QTest>

using namespace tolvane;
using namespace pagetest;
using namespace analysistest;

class tst_AnalysisRoutes : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void listItemsOpenTheirPages_data();
    void listItemsOpenTheirPages();
    void weightPictureOpensBesideTheListAndShowsExactValues();
    void decisionSurfaceOpensBesideTheListAndFollowsTraining();

private:
    std::unique_ptr<PageWorld> world_;
};

void tst_AnalysisRoutes::init()
{
    world_ = std::make_unique<PageWorld>();
    setUpXorNetwork(*world_->state);
}

void tst_AnalysisRoutes::cleanup()
{
    world_->navigator.endProgram();
    destroyUnloadedPages();
    world_.reset();
}

void tst_AnalysisRoutes::listItemsOpenTheirPages_data()
{
    QTest::addColumn<int>("item");
    QTest::newRow("probe") << 0;
    QTest::newRow("SSE chart") << 3;
    QTest::newRow("jittered density plot") << 4;
}

static Page* analysisPage(Navigator& navigator, int item)
{
    switch (item) {
    case 0:
        return navigator.loadedPage<ProbeNetwork>();
    case 3:
        return navigator.loadedPage<PlotSSEdata>();
    default:
        return navigator.loadedPage<JitterPlot>();
    }
}

void tst_AnalysisRoutes::listItemsOpenTheirPages()
{
    QFETCH(int, item);
    auto* post = world_->loadAndShow<TestMultilayer>();
    const double measured = world_->state->TotalSSE;   // four errors of 0.5: 1
    QCOMPARE(measured, 1.0);
    auto* list = post->findChild<QListWidget*>(QStringLiteral("TestList"));
    list->setFocus();
    list->setCurrentRow(item);
    QTest::keyClick(list, Qt::Key_Return);   // the keyboard alone
    Page* opened = analysisPage(world_->navigator, item);
    QVERIFY(opened != nullptr);
    QVERIFY(opened->isVisible());
    QVERIFY(world_->messages.messages().isEmpty());

    // Coming back to the post-training page measures again.
    world_->state->TotalSSE = -1;
    opened->unload();
    destroyUnloadedPages();
    QCOMPARE(world_->state->TotalSSE, measured);
}

// The button beside the lists opens the weight picture; clicking a square
// shows that weight's exact value; coming back to the page draws the weights
// as they are then.
void tst_AnalysisRoutes::weightPictureOpensBesideTheListAndShowsExactValues()
{
    world_->state->HiddenOutputWeights(2, 1) = -0.1;
    world_->state->InputHiddenWeights(1, 2) = 0.3;
    auto* post = world_->loadAndShow<TestMultilayer>();
    clickOn(post->findChild<QPushButton*>(QStringLiteral("WeightPictureButton")));
    auto* picture = world_->navigator.loadedPage<WeightPicture>();
    QVERIFY(picture != nullptr);
    QVERIFY(picture->isVisible());
    auto* canvas = picture->findChild<WeightCanvas*>(QStringLiteral("WeightCanvas"));
    QCOMPARE(canvas->tables().size(), 2u);
    const auto valueShownFor = [&](std::size_t table, int row, int column) {
        for (const WeightSquare& square : canvas->tables()[table].squares)
            if (square.row == row && square.column == column)
                QTest::mouseClick(canvas, Qt::LeftButton, {},
                                  canvas->cellRect(table, square).center().toPoint());
        return picture->findChild<QLabel*>(QStringLiteral("WeightValueLabel"))->text();
    };
    QCOMPARE(valueShownFor(0, 2, 0), QStringLiteral("HID 2 to Out 1: -0.1"));
    QCOMPARE(valueShownFor(1, 1, 1), QStringLiteral("INP 1 to Hid 2: 0.3"));

    world_->state->InputHiddenWeights(1, 2) = -0.7;
    activateAgain(*world_);
    QCOMPARE(valueShownFor(1, 1, 1), QStringLiteral("INP 1 to Hid 2: -0.7"));

    // Saved as SVG and PDF with its labels as text.
    QTemporaryDir folder;
    for (const QString& name : {QStringLiteral("weights.svg"), QStringLiteral("weights.pdf")}) {
        world_->files.setSaveAnswer(folder.filePath(name));
        clickOn(picture->findChild<QPushButton*>(QStringLiteral("SavePicture")));
        const QString problem =
            savedPictureProblem(folder.filePath(name), canvas->size(), QStringLiteral("INP 2"));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY(world_->messages.messages().isEmpty());
}

// The surface of the last choice is drawn again on activation, over the
// weights as they are then; a choice the network has not is refused and
// the drawn surface stays.
void tst_AnalysisRoutes::decisionSurfaceOpensBesideTheListAndFollowsTraining()
{
    auto* post = world_->loadAndShow<TestMultilayer>();
    clickOn(post->findChild<QPushButton*>(QStringLiteral("DecisionSurfaceButton")));
    auto* page = world_->navigator.loadedPage<SurfacePage>();
    QVERIFY(page != nullptr);
    QVERIFY(page->isVisible());
    QCOMPARE(page->surface().rows, page->choice().steps);   // two inputs: a map
    const double before = page->surface().At(0, 0);
    QCOMPARE(before, world_->state->OutputResponses(1, 1));   // pattern 1 at (0, 0)

    world_->state->OutputUnits[1].Threshold += 1;
    activateAgain(*world_);
    QVERIFY(page->surface().At(0, 0) != before);
    QCOMPARE(world_->state->InputPatterns(1, 1), 0.0);   // the patterns stay as they were

    page->findChild<QLineEdit*>(QStringLiteral("YInputBox"))->setText(QStringLiteral("1"));
    clickOn(page->findChild<QPushButton*>(QStringLiteral("DrawSurface")));
    QCOMPARE(world_->messages.messages().size(), 1);
    QCOMPARE(page->surface().rows, page->choice().steps);

    page->findChild<QLineEdit*>(QStringLiteral("YInputBox"))->setText(QStringLiteral("0"));
    clickOn(page->findChild<QPushButton*>(QStringLiteral("DrawSurface")));
    QCOMPARE(page->surface().rows, 1);   // a curve over input 1

    QTemporaryDir folder;
    world_->files.setSaveAnswer(folder.filePath(QStringLiteral("surface.pdf")));
    clickOn(page->findChild<QPushButton*>(QStringLiteral("SavePicture")));
    const QString problem = savedPictureProblem(
        folder.filePath(QStringLiteral("surface.pdf")),
        page->findChild<QWidget*>(QStringLiteral("SurfaceCanvas"))->size(), QStringLiteral("Input 1"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
}

QTEST_MAIN(tst_AnalysisRoutes)
#include "tst_analysisroutes.moc"
