#include "TestMultilayer.h"

#include "CreateExcelSummary.h"
#include "DesktopFiles.h"
#include "MessageService.h"
#include "Navigator.h"
#include "NetworkFiles.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageRoutes.h"
#include "PublicStuff.h"
#include "SummaryText.h"
#include "WorkflowText.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <optional>

namespace tolvane {

namespace {

constexpr QSize DesignSize(11415, 10095);

// The page each item of the first list opens, in the list's order; the
// summary workbook (item 1) is built on this page.
constexpr std::array<std::optional<AnalysisItem>, 5> ExamineRoutes{
    AnalysisItem::Probe, std::nullopt, AnalysisItem::TextSummary, AnalysisItem::SSEPlot,
    AnalysisItem::JitterPlots};
enum GoOnItem { ResetWeights = 0, KeepWeights = 1, NewProblem = 2, TestOnNewProblem = 3 };

const QStringList ExamineItems{
    QStringLiteral("Probe Network Responses To Selected Patterns"),
    QStringLiteral("Create A Summary In Excel"),
    QStringLiteral("Save Summary As A Text File"),
    QStringLiteral("Plot SSE By Sweeps"),
    QStringLiteral("Plot Jittered Density Plots Of Hidden Units"),
};

const QStringList GoOnItems{
    QStringLiteral("Reset Weights And Train Again"),
    QStringLiteral("Keep Current Weights And Continue Training"),
    QStringLiteral("Train A New Network On A New Problem"),
    QStringLiteral("Test Current Network On A New Problem"),
};

// A list just tall enough for its items, with a little air between them,
// and none of them chosen yet.
QListWidget* makeList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without a current item set, a list that takes the focus outlines its
    // first item; an outline on "Probe Network Responses..." would look chosen.
    list->setCurrentIndex(QModelIndex());
    list->setSpacing(3);
    list->setFixedHeight(list->sizeHintForRow(0) * list->count() + 2 * list->spacing() * list->count()
                         + 2 * list->frameWidth() + 4);
    return list;
}

}   // namespace

TestMultilayer::TestMultilayer(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state)
{
    setWindowTitle(QStringLiteral("Testing The Multilayer Perceptron -- Heskel Neural Network Code"));
    createControls();
    createLayout();
}

void TestMultilayer::createControls()
{
    QWidget* page = content();
    examineLabel_ =
        makeLabel(page, QStringLiteral("Label5"),
                  QStringLiteral("Choose A Method For Examining Network Performance By Double-Clicking "
                                 "One Of The List Items Below:"));
    testList_ = makeList(page, QStringLiteral("TestList"), ExamineItems);
    goOnLabel_ =
        makeLabel(page, QStringLiteral("Label4"),
                  QStringLiteral("Choose A Method For Continuing Training By Double-Clicking One Of The "
                                 "List Items Below:"));
    continueList_ = makeList(page, QStringLiteral("ContinueList"), GoOnItems);
    orLabel_ = makeLabel(page, QStringLiteral("Label1"), QStringLiteral("Or...."));
    exit_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Exit Program"));
    // Pictures of the network, beside the lists rather than in them.
    decisionSurface_ =
        makeButton(page, QStringLiteral("DecisionSurfaceButton"), QStringLiteral("Decision Surface..."));
    weightPicture_ =
        makeButton(page, QStringLiteral("WeightPictureButton"), QStringLiteral("Weight Picture..."));
    seedLabel_ = makeLabel(page, QStringLiteral("SeedLabel"), SeedText(state_));
    saveNetwork_ = makeButton(page, QStringLiteral("SaveNetwork"), QStringLiteral("Save Network"));
    excelProgressBar_ = new QProgressBar(page);
    excelProgressBar_->setObjectName(QStringLiteral("ExcelProgressBar"));
    excelProgressBar_->hide();
    feedBackLabel_ = makeLabel(page, QStringLiteral("FeedBackLabel"), QString());

    // A double-click anywhere in a list, on an item or not, and Enter on it.
    // Both act on the selected item, the one the list shows chosen: the arrow
    // keys select as they move, while an item that only has the focus outline
    // (where the list put it on taking the focus) has not been chosen.
    for (QListWidget* list : {testList_, continueList_}) {
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
    }
    connect(exit_, &QPushButton::clicked, this, &TestMultilayer::exitProgram);
    connect(decisionSurface_, &QPushButton::clicked, this,
            [this] { routes().openPicture(PictureItem::DecisionSurface); });
    connect(weightPicture_, &QPushButton::clicked, this,
            [this] { routes().openPicture(PictureItem::Weights); });
    connect(saveNetwork_, &QPushButton::clicked, this, &TestMultilayer::saveNetwork);
}

void TestMultilayer::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(32, 28, 32, 20);
    page->setSpacing(8);
    page->addWidget(examineLabel_);
    page->addWidget(testList_);
    page->addSpacing(36);
    page->addWidget(goOnLabel_);
    page->addWidget(continueList_);
    page->addSpacing(36);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(orLabel_);
    bottom->addSpacing(12);
    bottom->addWidget(exit_);
    bottom->addStretch(1);
    page->addLayout(bottom);
    // What this program adds sits on a row of its own under the described one.
    page->addSpacing(12);
    auto* added = new QHBoxLayout;
    added->addWidget(decisionSurface_);
    added->addWidget(weightPicture_);
    added->addStretch(1);
    added->addWidget(seedLabel_);
    added->addSpacing(12);
    added->addWidget(saveNetwork_);
    page->addLayout(added);
    page->addSpacing(12);
    page->addWidget(excelProgressBar_);
    page->addWidget(feedBackLabel_);
    page->addStretch(1);
    keepRoomWhenHidden(excelProgressBar_);
}

// The page is always shown once loaded, and that first showing activates it:
// measuring here as well would measure twice.
void TestMultilayer::onLoad() { excelProgressBar_->hide(); }

void TestMultilayer::onActivate()
{
    // The window may be activated while a summary repaints between its steps.
    if (!buildingSummary_) computeResponses();
    seedLabel_->setText(SeedText(state_));
}

// The same measurement the training run makes after every epoch, keeping each
// pattern's responses for the analysis pages and the reports.
void TestMultilayer::computeResponses()
{
    excelProgressBar_->hide();
    measuredFor_ = GenerationOf(state_);
    if (auto fault = MeasureResponses(state_))
        messages().messageBox(QStringLiteral("The network could not be measured:\r%1")
                                  .arg(QString::fromStdString(fault->Describe())),
                              MessageIcon::Exclamation);
}

// The window repaints while a summary is built, so its close box could be
// pressed; the page stays until the build is over, as it takes no input then.
void TestMultilayer::closeEvent(QCloseEvent* event)
{
    if (buildingSummary_) {
        event->ignore();
        return;
    }
    Page::closeEvent(event);
}

bool TestMultilayer::eventFilter(QObject* watched, QEvent* event)
{
    QListWidget* list = nullptr;
    for (QListWidget* candidate : {testList_, continueList_})
        if (watched == candidate || watched == candidate->viewport()) list = candidate;
    if (list == nullptr) return Page::eventFilter(watched, event);

    const bool doubleClick = event->type() == QEvent::MouseButtonDblClick && watched == list->viewport();
    bool enter = false;
    if (event->type() == QEvent::KeyPress && watched == list) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    }
    if (!doubleClick && !enter) return Page::eventFilter(watched, event);
    const int item = selectedItem(list);
    if (list == testList_)
        examine(item);
    else
        goOn(item);
    return true;
}

int TestMultilayer::selectedItem(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.first());
}

// What is examined is the network as it stands: when the setup page beneath
// trained or rebuilt it since the last measurement (the window system need not
// have activated this page in between), it is measured first.
void TestMultilayer::examine(int item)
{
    if (item < 0) {
        messages().messageBox(QStringLiteral("No method for continuing has been selected!"));
        return;
    }
    if (measuredFor_ != GenerationOf(state_)) computeResponses();
    if (const std::optional<AnalysisItem> route = ExamineRoutes.at(static_cast<std::size_t>(item)))
        routes().openAnalysis(*route);
    else if (summaryMayBeBuilt())
        createExcelSummary();
}

// The workbook reads every array of the state: arrays that do not fit their
// sizes are refused before anything is written.
bool TestMultilayer::summaryMayBeBuilt()
{
    const MaybeFault fault = CheckShapes(state_);
    if (fault)
        messages().messageBox(
            QStringLiteral("The summary cannot be built:\r%1").arg(QString::fromStdString(fault->Describe())),
            MessageIcon::Exclamation);
    return !fault;
}

namespace {

SummaryMoment LocalMoment(const QDateTime& now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    return {date.year(), date.month(), date.day(), time.hour(), time.minute(), time.second()};
}

}   // namespace

// Builds the workbook on this page: the label and the bar follow its 41 steps
// and the window repaints between them, while the lists take no input. A
// finished workbook opens in the desktop's spreadsheet application; when none
// opens it the user is told where it is. A failure leaves the label and the
// bar where they were, as a sign of where the build stopped.
void TestMultilayer::createExcelSummary()
{
    setChoicesEnabled(false);
    buildingSummary_ = true;
    feedBackLabel_->setText(QStringLiteral("Please be patient while the spreadsheet is built..."));
    excelProgressBar_->setRange(0, SummarySteps);
    excelProgressBar_->setValue(0);
    excelProgressBar_->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    DesktopFiles* files = services().files;
    const QString folder = files != nullptr
        ? files->summaryFolder()
        : QDir(QDir::tempPath()).filePath(QStringLiteral("Tolvane summaries"));
    const SummaryOutcome outcome = CreateExcelSummary(state_, LocalMoment(QDateTime::currentDateTime()),
                                                      QFile::encodeName(folder).toStdString(),
                                                      [this](int step) { showSummaryProgress(step); });
    buildingSummary_ = false;
    setChoicesEnabled(true);
    if (outcome.Fault) {
        messages().messageBox(
            QString::fromStdString(SummaryFailureText(*outcome.Fault, MaintainersContact())));
        return;
    }
    const QString path = QFile::decodeName(outcome.Path.c_str());
    const bool opened = files != nullptr && files->openFile(path);
    feedBackLabel_->clear();
    excelProgressBar_->hide();
    if (!opened)
        messages().messageBox(QStringLiteral("The summary could not be opened in a spreadsheet application.\r"
                                             "It is saved as:\r%1")
                                  .arg(QDir::toNativeSeparators(path)));
}

void TestMultilayer::showSummaryProgress(int step)
{
    excelProgressBar_->setValue(step);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TestMultilayer::setChoicesEnabled(bool enabled)
{
    for (QWidget* choice : std::initializer_list<QWidget*>{testList_, continueList_, exit_, saveNetwork_})
        choice->setEnabled(enabled);
}

void TestMultilayer::goOn(int item)
{
    switch (item) {
    case ResetWeights:
        state_.FreshStart = true;
        routes().openSetup();
        unload();
        break;
    case KeepWeights:
        state_.FreshStart = false;
        unload();
        break;
    case NewProblem:
        routes().openLoad();
        routes().closeSetup();
        unload();
        break;
    case TestOnNewProblem:
        state_.FreshStart = false;
        routes().openGeneralisation();
        break;
    default:
        messages().messageBox(QStringLiteral("No method for continuing has been selected!"));
        break;
    }
}

void TestMultilayer::saveNetwork()
{
    const QString path = SaveNetworkAs(services(), state_);
    if (!path.isEmpty())
        feedBackLabel_->setText(
            QStringLiteral("The network is saved as %1").arg(QDir::toNativeSeparators(path)));
}

void TestMultilayer::exitProgram()
{
    routes().closeSetup();
    unload();
}

}   // namespace tolvane
