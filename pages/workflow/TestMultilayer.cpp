#include "TestMultilayer.h"

#include "MessageService.h"
#include "Navigator.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageRoutes.h"
#include "PublicStuff.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace tolvane {

namespace {

constexpr QSize DesignSize(11415, 10095);

// Where each item of the first list leads, in the list's order.
constexpr std::array<AnalysisItem, 5> ExamineRoutes{AnalysisItem::Probe, AnalysisItem::Workbook,
                                                    AnalysisItem::TextSummary, AnalysisItem::SSEPlot,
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

// A list just tall enough for its items, with a little air between them.
QListWidget* makeList(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->addItems(items);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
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
    excelProgressBar_ = new QProgressBar(page);
    excelProgressBar_->setObjectName(QStringLiteral("ExcelProgressBar"));
    excelProgressBar_->hide();
    feedBackLabel_ = makeLabel(page, QStringLiteral("FeedBackLabel"), QString());

    // A double-click anywhere in a list, on an item or not, and Enter on it.
    // The item with the focus outline is the selected one, so what Enter acts
    // on is what the list shows chosen.
    for (QListWidget* list : {testList_, continueList_}) {
        list->viewport()->installEventFilter(this);
        list->installEventFilter(this);
        connect(list, &QListWidget::currentItemChanged, list, [](QListWidgetItem* current) {
            if (current != nullptr) current->setSelected(true);
        });
    }
    connect(exit_, &QPushButton::clicked, this, &TestMultilayer::exitProgram);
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
    page->addSpacing(12);
    page->addWidget(excelProgressBar_);
    page->addWidget(feedBackLabel_);
    page->addStretch(1);
    keepRoomWhenHidden(excelProgressBar_);
}

// The page is always shown once loaded, and that first showing activates it:
// measuring here as well would measure twice.
void TestMultilayer::onLoad() { excelProgressBar_->hide(); }

void TestMultilayer::onActivate() { computeResponses(); }

// The same measurement the training run makes after every epoch, keeping each
// pattern's responses for the analysis pages and the reports.
void TestMultilayer::computeResponses()
{
    excelProgressBar_->hide();
    if (auto fault = MeasureResponses(state_))
        messages().messageBox(QStringLiteral("The network could not be measured:\r%1")
                                  .arg(QString::fromStdString(fault->Describe())),
                              MessageIcon::Exclamation);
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
    // Enter acts on the item with the focus, a double-click on the one selected.
    const int item = enter ? list->currentRow() : selectedItem(list);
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

void TestMultilayer::examine(int item)
{
    if (item < 0) {
        messages().messageBox(QStringLiteral("No method for continuing has been selected!"));
        return;
    }
    routes().openAnalysis(ExamineRoutes.at(item));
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
        routes().openGeneralisation();
        break;
    default:
        messages().messageBox(QStringLiteral("No method for continuing has been selected!"));
        break;
    }
}

void TestMultilayer::exitProgram()
{
    routes().closeSetup();
    unload();
}

}   // namespace tolvane
