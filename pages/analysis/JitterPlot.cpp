#include "JitterPlot.h"

#include "BoxChoice.h"
#include "ExaminedNetwork.h"
#include "JitterCanvas.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PublicStuff.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10770, 7305);

}   // namespace

JitterPlot::JitterPlot(const PageServices& services, NetworkState& state)
    : Page(services, DesignSize), state_(state), openedFor_(GenerationOf(state))
{
    setWindowTitle(QStringLiteral("Create Jittered Density Plots For Selected Hidden Units"));
    createControls();
    createLayout();
    connectSignals();
}

void JitterPlot::createControls()
{
    QWidget* page = content();
    instructions_ = makeLabel(page, QStringLiteral("PatternLabel"),
                              QStringLiteral("Use the control to the left to select one of the network's hidden "
                                             "units.  When you press the Ok button, a jittered density plot of "
                                             "the hidden unit's activities will be created and displayed."));
    noHiddenNote_ = makeLabel(page, QStringLiteral("NoHiddenNote"),
                              QStringLiteral("This network has no hidden units, so there is no hidden unit to "
                                             "plot."));
    noHiddenNote_->hide();
    unitBox_ = makeNumberBox(page, QStringLiteral("UnitBox"), QStringLiteral("1"), 5);
    unitUpDown_ = makeSpinButtons(page, QStringLiteral("UnitUpDown"), unitBox_, {1, 1, 1});
    patternOk_ = makeButton(page, QStringLiteral("PatternOK"), QStringLiteral("Ok"));
    patternOk_->setDefault(true);
    myJitter_ = new JitterCanvas(page);
    myJitter_->setObjectName(QStringLiteral("MyJitter"));
    myJitter_->hide();
    darken_ = makeButton(page, QStringLiteral("Darken"),
                         QStringLiteral("Artificially Darken The Bands Using Repeated Plotting"));
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
}

void JitterPlot::createLayout()
{
    auto* page = new QVBoxLayout(content());
    page->setContentsMargins(32, 20, 32, 16);
    page->setSpacing(10);
    auto* choice = new QHBoxLayout;
    choice->addWidget(unitBox_);
    choice->addWidget(unitUpDown_);
    choice->addSpacing(8);
    choice->addWidget(patternOk_);
    choice->addSpacing(16);
    choice->addWidget(instructions_, 1);
    page->addLayout(choice);
    page->addWidget(noHiddenNote_);
    page->addWidget(myJitter_, 1);
    keepRoomWhenHidden(myJitter_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(darken_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    page->addLayout(buttons);
}

void JitterPlot::connectSignals()
{
    connect(patternOk_, &QPushButton::clicked, this, &JitterPlot::newPlot);
    connect(unitBox_, &QLineEdit::returnPressed, this, &JitterPlot::newPlot);
    connect(darken_, &QPushButton::clicked, this, &JitterPlot::darken);
    connect(close_, &QPushButton::clicked, this, &JitterPlot::unload);
}

void JitterPlot::onLoad()
{
    unitUpDown_->setMaximum(std::max(state_.NumHidden, 1));
    noHiddenNote_->setVisible(state_.NumHidden == 0);
}

// The unit in UnitBox, or a message saying why there is none, or why the
// responses may not be read.
std::optional<int> JitterPlot::chosenUnit()
{
    if (refusedAsChanged(messages(), GenerationOf(state_) != openedFor_)) return std::nullopt;
    if (state_.NumHidden == 0) {
        messages().messageBox(QStringLiteral("This network has no hidden units, so there is no hidden unit to "
                                             "plot."));
        return std::nullopt;
    }
    if (auto fault = CheckShapes(state_)) {
        messages().messageBox(QStringLiteral("The plot cannot be drawn:\r%1")
                                  .arg(QString::fromStdString(fault->Describe())),
                              MessageIcon::Exclamation);
        return std::nullopt;
    }
    const std::optional<int> unit = chosenNumber(unitBox_->text(), state_.NumHidden);
    if (!unit)
        messages().messageBox(QStringLiteral("\"%1\" is not a hidden unit.\rType a whole number from 1 to %2.")
                                  .arg(unitBox_->text())
                                  .arg(state_.NumHidden),
                              MessageIcon::Exclamation);
    return unit;
}

void JitterPlot::newPlot()
{
    const std::optional<int> unit = chosenUnit();
    if (!unit) return;
    myJitter_->show();
    DrawNewPlot(*myJitter_, state_, *unit, unitBox_->text().toStdString());
    plotted_ = true;
}

// Darkening needs a plot to darken: before the first "Ok" it is refused.
void JitterPlot::darken()
{
    if (!plotted_) {
        messages().messageBox(QStringLiteral("There is no plot to darken yet.\rPress Ok to draw one first."));
        return;
    }
    const std::optional<int> unit = chosenUnit();
    if (!unit) return;
    DarkenPlot(*myJitter_, state_, *unit);
}

}   // namespace tolvane
