/*
 * Builds the probe page and turns a typed pattern number into a block of text. Ok, or Return in
 * the number box, runs probe, which checks that the network is still the one the page was opened
 * for, reads the number, presents the pattern and formats the result from the shared NetworkState.
 * The text gathers in results_, from which both the window and the printout are filled, so a
 * change to it has to be followed by showResults.
 */
#include "ProbeNetwork.h"

#include "ChosenNumber.h"
#include "ExaminedNetwork.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PageNumbers.h"
#include "PrintService.h"
#include "ProbeText.h"
#include "PublicStuff.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10905, 9480);

QFont courier(int points, bool bold)
{
    QFont font(QStringLiteral("Courier"), points, bold ? QFont::Bold : QFont::Normal);
    font.setStyleHint(QFont::TypeWriter);   // a fixed-pitch font where Courier is missing
    return font;
}

}   // namespace

// The generation and the pattern file name are copied when the page opens: probe compares the
// first with the current state, and printouts keep the second in their title even after another
// problem is loaded. createControls has to run first, since the other two calls use the widget
// pointers it fills.
ProbeNetwork::ProbeNetwork(const PageServices& services, NetworkState& state, PrintService& printing)
    : Page(services, DesignSize), state_(state), printing_(printing), openedFor_(GenerationOf(state)),
      patternFileName_(state.PatternFileName)
{
    setWindowTitle(QStringLiteral("Perceptron Program -- Probe Responses To Selected Patterns"));
    createControls();
    createLayout();
    connectSignals();
}

void ProbeNetwork::createControls()
{
    QWidget* page = content();
    title_ = makeHeading(page, QStringLiteral("Label2"),
                         QStringLiteral("Examine The Network's Responses To Individual Patterns"));
    instructions_ = makeLabel(page, QStringLiteral("PatternLabel"),
                              QStringLiteral("Use the control to the left to choose a pattern to present to "
                                             "the network.  The results will be added to the text in the "
                                             "textbox below."));
    patternBox_ = makeNumberBox(page, QStringLiteral("PatternBox"), QStringLiteral("1"), 5);
    patternUpDown_ = makeSpinButtons(page, QStringLiteral("PatternUpDown"), patternBox_, {1, 1, 1});
    patternOk_ = makeButton(page, QStringLiteral("PatternOK"), QStringLiteral("Ok"));
    patternOk_->setDefault(true);

    resultsTextBox_ = new QPlainTextEdit(page);
    resultsTextBox_->setObjectName(QStringLiteral("ResultsText"));
    resultsTextBox_->setReadOnly(true);
    // setReadOnly chooses interaction flags of its own, so these have to be set after it; they let
    // the text be selected with the keyboard as well as the mouse.
    resultsTextBox_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    resultsTextBox_->setLineWrapMode(QPlainTextEdit::NoWrap);
    resultsTextBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resultsTextBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resultsTextBox_->setFont(courier(10, false));
    // Measured in the font set just above, so the order matters: a tab stop every eight digit
    // widths lines up the values in a block's rows.
    resultsTextBox_->setTabStopDistance(8
                                        * resultsTextBox_->fontMetrics().horizontalAdvance(QLatin1Char('0')));
    resultsTextBox_->setTabChangesFocus(true);

    printResults_ =
        makeButton(page, QStringLiteral("PrintResults"), QStringLiteral("Print The Text In The Window"));
    clearText_ =
        makeButton(page, QStringLiteral("ClearText"), QStringLiteral("Clear The Text In The Window"));
    close_ = makeButton(page, QStringLiteral("Command2"), QStringLiteral("Close Form"));
}

void ProbeNetwork::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(32, 24, 32, 20);
    page->setSpacing(10);
    page->addWidget(title_);
    auto* choice = new QHBoxLayout;
    choice->addWidget(patternBox_);
    choice->addWidget(patternUpDown_);
    choice->addSpacing(12);
    choice->addWidget(instructions_, 1);
    page->addLayout(choice);
    auto* ok = new QHBoxLayout;
    ok->addWidget(patternOk_);
    ok->addStretch(1);
    page->addLayout(ok);
    page->addWidget(resultsTextBox_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printResults_);
    buttons->addWidget(clearText_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    page->addLayout(buttons);
}

void ProbeNetwork::connectSignals()
{
    connect(patternOk_, &QPushButton::clicked, this, &ProbeNetwork::probe);
    connect(patternBox_, &QLineEdit::returnPressed, this, &ProbeNetwork::probe);
    connect(clearText_, &QPushButton::clicked, this, &ProbeNetwork::clearText);
    connect(printResults_, &QPushButton::clicked, this, &ProbeNetwork::printResults);
    connect(close_, &QPushButton::clicked, this, &ProbeNetwork::unload);
}

// A problem without patterns still gets a maximum of 1, the number the box starts with.
void ProbeNetwork::onLoad() { patternUpDown_->setMaximum(std::max(state_.NumPatterns, 1)); }

void ProbeNetwork::probe()
{
    if (refusedAsChanged(messages(), GenerationOf(state_) != openedFor_)) return;
    const QString typed = patternBox_->text();
    const std::optional<int> pattern = chosenNumber(typed, state_.NumPatterns);
    if (!pattern) {
        messages().messageBox(
            QStringLiteral("\"%1\" is not a pattern number.\rType a whole number from 1 to %2.")
                .arg(typed)
                .arg(state_.NumPatterns),
            MessageIcon::Exclamation);
        return;
    }
    // Presenting leaves the output activities and error terms in state_, where ProbeBlock reads
    // them, so it has to succeed first. On a fault the text gathered so far stays as it is.
    if (auto fault = PresentPattern(state_, *pattern)) {
        messages().messageBox(QStringLiteral("The pattern could not be presented:\r%1")
                                  .arg(QString::fromStdString(fault->Describe())),
                              MessageIcon::Exclamation);
        return;
    }
    const std::string block = ProbeBlock(state_, *pattern, typed.toStdString(), systemSeparators().Decimal);
    results_.prepend(QString::fromStdString(block));
    showResults();
}

void ProbeNetwork::clearText()
{
    // Emptying the window alone would not do: the next probe would bring the old blocks back from
    // results_.
    results_.clear();
    showResults();
}

void ProbeNetwork::showResults()
{
    resultsTextBox_->setPlainText(results_);
    // New blocks go in at the front, so the view returns to the top to show the latest.
    resultsTextBox_->moveCursor(QTextCursor::Start);
}

// Prints without comparing generations, so blocks gathered earlier can still be printed after the
// network has changed. With no blocks the title is printed alone.
void ProbeNetwork::printResults()
{
    Printout printout;
    printout.printLine(QString());
    printout.setFont(courier(10, true));
    printout.printLine(QString::fromStdString(ProbePrintTitle(patternFileName_)));
    printout.setFont(courier(10, false));
    printout.printLine(QString());
    printout.printLine(results_);
    reportPrintOutcome(messages(), printing_.print(printout, this));
}

}   // namespace tolvane
