/*
 * Lets the user choose a hidden unit, plots its activities on a JitterCanvas, and then darkens the
 * plot, finds bands in it or saves it. newPlot() comes first: it remembers the unit and a copy of
 * its activities, and the band and picture actions refuse to run without them. findBands() reads
 * the activities again and goes on only if they equal that copy, then showBands() fills the canvas
 * marks, the list and the table that copying and saving use. Problems are reported in a message
 * box at the point where they are found, so callers simply return.
 */
#include "JitterPlot.h"

#include "BoxNumbers.h"
#include "ChosenNumber.h"
#include "DesktopFiles.h"
#include "ExaminedNetwork.h"
#include "JitterCanvas.h"
#include "MessageService.h"
#include "NetworkState.h"
#include "PageControls.h"
#include "PictureFile.h"
#include "PublicStuff.h"
#include "WholeFile.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

constexpr QSize DesignSize(10770, 7305);

QString qText(const std::string& text) { return QString::fromStdString(text); }

// The list shows numbers to six significant digits, to be read at a glance;
// the exact values go to the clipboard and the file, and show as a tip.
QTableWidgetItem* listCell(const std::string& exact)
{
    const QString text = qText(exact);
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    auto* item = new QTableWidgetItem(isNumber ? QString::number(value, 'g', 6) : text);
    if (isNumber) {
        item->setToolTip(text);
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return item;
}

}   // namespace

// The state's generation is noted when the page is built; chosenUnit() and findBands() compare it
// with the current one and refuse to work on a state that has moved on.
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
    instructions_ =
        makeLabel(page, QStringLiteral("PatternLabel"),
                  QStringLiteral("Use the control to the left to select one of the network's hidden "
                                 "units.  When you press the Ok button, a jittered density plot of "
                                 "the hidden unit's activities will be created and displayed."));
    noHiddenNote_ =
        makeLabel(page, QStringLiteral("NoHiddenNote"),
                  QStringLiteral("This network has no hidden units, so there is no hidden unit to "
                                 "plot."));
    noHiddenNote_->hide();
    unitBox_ = makeNumberBox(page, QStringLiteral("UnitBox"), QStringLiteral("1"), 5);
    unitUpDown_ = makeSpinButtons(page, QStringLiteral("UnitUpDown"), unitBox_, {1, 1, 1});
    patternOk_ = makeButton(page, QStringLiteral("PatternOK"), QStringLiteral("Ok"));
    patternOk_->setDefault(true);
    myJitter_ = new JitterCanvas(page);
    myJitter_->setObjectName(QStringLiteral("MyJitter"));
    // Hidden until the first successful "Ok"; newPlot() shows it.
    myJitter_->hide();
    darken_ = makeButton(page, QStringLiteral("Darken"),
                         QStringLiteral("Artificially Darken The Bands Using Repeated Plotting"));
    close_ = makeButton(page, QStringLiteral("CloseThisForm"), QStringLiteral("Exit This Page"));
    createBandControls();
    savePicture_ = makeButton(page, QStringLiteral("SavePicture"), QStringLiteral("Save Picture..."));
    // Without file services there is nowhere to save to, so the button is off; savePicture() tests
    // for this again before using them.
    savePicture_->setEnabled(services().files != nullptr);
}

void JitterPlot::createBandControls()
{
    QWidget* page = content();
    findBands_ = makeButton(page, QStringLiteral("FindBands"), QStringLiteral("Find Bands"));
    bandGapLabel_ = makeLabel(page, QStringLiteral("BandGapLabel"), QStringLiteral("Gaps Wider Than:"));
    bandGapLabel_->setWordWrap(false);
    // Starts empty, which chosenGap() takes as a request for the default width; the placeholder
    // tells the user so.
    bandGapBox_ = makeNumberBox(page, QStringLiteral("BandGapBox"), QString(), 8);
    bandGapBox_->setPlaceholderText(QStringLiteral("spread/10"));
    bandGapBox_->setToolTip(QStringLiteral("Bands are split where neighbouring activities lie more than this "
                                           "apart; empty: a tenth of the activities' spread."));
    bandPanel_ = new QWidget(page);
    bandPanel_->setObjectName(QStringLiteral("BandPanel"));
    // A child of the page and not of bandPanel_, as it sits in the tool row. Hiding the panel
    // therefore leaves it visible, and newPlot() has to clear its text separately.
    bandSummary_ = makeLabel(page, QStringLiteral("BandSummary"), QString());
    bandList_ = new QTableWidget(bandPanel_);
    bandList_->setObjectName(QStringLiteral("BandList"));
    bandList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bandList_->verticalHeader()->hide();
    bandList_->verticalHeader()->setDefaultSectionSize(bandList_->fontMetrics().height() + 6);
    bandList_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    copyBands_ = makeButton(bandPanel_, QStringLiteral("CopyBands"), QStringLiteral("Copy Bands"));
    saveBands_ = makeButton(bandPanel_, QStringLiteral("SaveBands"), QStringLiteral("Save Bands As CSV..."));
    saveBands_->setEnabled(services().files != nullptr);
    // Shown by showBands() once there is a table to list, and hidden again by each new plot.
    bandPanel_->hide();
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
    // The canvas has the stretch in this column, so it takes the height the other rows leave over.
    page->addWidget(myJitter_, 1);
    keepRoomWhenHidden(myJitter_);
    page->addLayout(makeBandLayout());
    page->addWidget(bandPanel_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(darken_);
    buttons->addStretch(1);
    buttons->addWidget(close_);
    page->addLayout(buttons);
}

// The band tools between the plot and the page's buttons; the list under
// them shows once bands are found, taking its room from the plot.
QHBoxLayout* JitterPlot::makeBandLayout()
{
    auto* tools = new QHBoxLayout;
    tools->addWidget(findBands_);
    tools->addSpacing(8);
    tools->addWidget(bandGapLabel_);
    tools->addWidget(bandGapBox_);
    tools->addSpacing(16);
    tools->addWidget(bandSummary_, 1);
    tools->addWidget(savePicture_);

    // The list and its two buttons are laid out inside bandPanel_, so hiding that one widget
    // removes them together.
    auto* panel = new QHBoxLayout(bandPanel_);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(bandList_, 1);
    auto* bandButtons = new QVBoxLayout;
    bandButtons->addWidget(copyBands_);
    bandButtons->addWidget(saveBands_);
    bandButtons->addStretch(1);
    panel->addLayout(bandButtons);
    // A fixed height keeps a long list from squeezing the plot; the list scrolls instead.
    bandPanel_->setFixedHeight(120);
    return tools;
}

void JitterPlot::connectSignals()
{
    connect(patternOk_, &QPushButton::clicked, this, &JitterPlot::newPlot);
    // Return in the unit box does the same as "Ok", and Return in the gap box below the same as
    // "Find Bands".
    connect(unitBox_, &QLineEdit::returnPressed, this, &JitterPlot::newPlot);
    connect(darken_, &QPushButton::clicked, this, &JitterPlot::darken);
    connect(close_, &QPushButton::clicked, this, &JitterPlot::unload);
    connect(savePicture_, &QPushButton::clicked, this, &JitterPlot::savePicture);
    connect(findBands_, &QPushButton::clicked, this, &JitterPlot::findBands);
    connect(bandGapBox_, &QLineEdit::returnPressed, this, &JitterPlot::findBands);
    connect(copyBands_, &QPushButton::clicked, this, &JitterPlot::copyBands);
    connect(saveBands_, &QPushButton::clicked, this, &JitterPlot::saveBands);
}

void JitterPlot::onLoad()
{
    // With no hidden units the upper limit stays at 1, so the range never turns into 1 to 0. The
    // number 1 is then still on show, but chosenUnit() refuses it.
    unitUpDown_->setMaximum(std::max(state_.NumHidden, 1));
    noHiddenNote_->setVisible(state_.NumHidden == 0);
}

// The unit in UnitBox, or a message saying why there is none, or why the
// responses may not be read.
std::optional<int> JitterPlot::chosenUnit()
{
    // The order of the checks matters: a changed network is refused before anything of it is used,
    // and the shapes are checked before a caller reads responses by pattern and unit.
    if (refusedAsChanged(messages(), GenerationOf(state_) != openedFor_)) return std::nullopt;
    if (state_.NumHidden == 0) {
        messages().messageBox(
            QStringLiteral("This network has no hidden units, so there is no hidden unit to "
                           "plot."));
        return std::nullopt;
    }
    if (auto fault = CheckShapes(state_)) {
        messages().messageBox(
            QStringLiteral("The plot cannot be drawn:\r%1").arg(QString::fromStdString(fault->Describe())),
            MessageIcon::Exclamation);
        return std::nullopt;
    }
    // The number of hidden units is the upper limit, so a returned unit can be used as a one-based
    // index into the responses.
    const std::optional<int> unit = chosenNumber(unitBox_->text(), state_.NumHidden);
    if (!unit)
        messages().messageBox(
            QStringLiteral("\"%1\" is not a hidden unit.\rType a whole number from 1 to %2.")
                .arg(unitBox_->text())
                .arg(state_.NumHidden),
            MessageIcon::Exclamation);
    return unit;
}

void JitterPlot::newPlot()
{
    // A refused choice leaves the old plot, its bands and the remembered unit as they were.
    const std::optional<int> unit = chosenUnit();
    if (!unit) return;
    myJitter_->show();
    // The title gets the text as typed, while the dots use the parsed number.
    DrawNewPlot(*myJitter_, state_, *unit, unitBox_->text().toStdString());
    plotted_ = true;
    plottedUnit_ = *unit;
    // A copy, not a reference: findBands() needs the values as they were when the dots were drawn.
    plottedActivities_ = HiddenActivities(state_, *unit);
    // The bands belonged to the previous plot. The marks on the canvas have already gone with the
    // clear in DrawNewPlot(); the panel, summary and table are reset here, and the empty table
    // also makes saveBands() do nothing.
    bandPanel_->hide();
    bandSummary_->clear();
    bandTable_.clear();
}

// Darkening needs a plot to darken: before the first "Ok" it is refused.
void JitterPlot::darken()
{
    if (!plotted_) {
        messages().messageBox(QStringLiteral("There is no plot to darken yet.\rPress Ok to draw one first."));
        return;
    }
    // Asked again and not taken from the earlier "Ok", because the network may have changed since,
    // and its responses are read anew for these dots.
    const std::optional<int> unit = chosenUnit();
    if (!unit) return;
    DarkenPlot(*myJitter_, state_, *unit);
}

// The bands of the unit the dots show: refused before the first plot and once
// the state no longer holds the plotted activities (further training, new
// patterns), as marks beside dots of other activities would mislead.
void JitterPlot::findBands()
{
    if (!plotted_) {
        messages().messageBox(
            QStringLiteral("There is no plot to find bands in yet.\rPress Ok to draw one first."));
        return;
    }
    if (refusedAsChanged(messages(), GenerationOf(state_) != openedFor_)) return;
    // The network may now have fewer hidden units than when the plot was drawn. The unit is then
    // not read at all; the empty list differs from the plotted values, and the next check refuses
    // it.
    const std::vector<double> activities =
        plottedUnit_ <= state_.NumHidden ? HiddenActivities(state_, plottedUnit_) : std::vector<double>{};
    if (!plottedActivitiesUnchanged(activities)) return;
    // No value means that chosenGap() has already told the user why. A gap of 0 is a value and
    // goes on.
    const std::optional<double> gap = chosenGap(activities);
    if (!gap) return;
    showBands(FindBands(activities, *gap), *gap);
}

bool JitterPlot::plottedActivitiesUnchanged(const std::vector<double>& activities)
{
    // An exact comparison of length, order and values, with no tolerance: a change in the last
    // digit of one activity is enough to ask for a new plot.
    if (activities == plottedActivities_) return true;
    messages().messageBox(QStringLiteral("The network's activities have changed since this plot was drawn.\r"
                                         "Press Ok to draw a new plot, then find its bands."),
                          MessageIcon::Exclamation);
    return false;
}

// The width in the box, or a tenth of the spread when the box is empty.
std::optional<double> JitterPlot::chosenGap(const std::vector<double>& activities)
{
    // Checked before the box is read, since neither a spread nor a distance between neighbours
    // makes sense with an infinite or undefined activity.
    if (!std::all_of(activities.begin(), activities.end(), [](double a) { return std::isfinite(a); })) {
        messages().messageBox(
            QStringLiteral("Hidden unit %1 has an activity that is not a number, so it has no bands.")
                .arg(plottedUnit_),
            MessageIcon::Exclamation);
        return std::nullopt;
    }
    const QString text = bandGapBox_->text().trimmed();
    // Blanks alone count as empty too. Activities from 0.2 to 0.7 have a spread of 0.5 and so give
    // a gap of 0.05.
    if (text.isEmpty()) return DefaultBandGap(activities);
    const std::optional<double> gap = numberInBox(text);
    // Infinity would pass the test for zero or more, so finiteness is tested as well. Zero itself
    // is accepted.
    if (gap && std::isfinite(*gap) && *gap >= 0) return gap;
    messages().messageBox(
        QStringLiteral("\"%1\" is not a gap width.\rType a number of zero or more, or leave "
                       "the box empty for a tenth of the activities' spread.")
            .arg(bandGapBox_->text()),
        MessageIcon::Exclamation);
    return std::nullopt;
}

// Puts one result in three places: marks on the canvas, the summary line and the list. The table
// is kept in bandTable_ because copying and saving work from it later, not from the list.
void JitterPlot::showBands(const std::vector<ActivityBand>& bands, double gap)
{
    std::vector<JitterCanvas::BandMark> marks;
    // The marks keep the order of the bands, and the canvas numbers them from 1 in that order.
    for (const ActivityBand& band : bands) marks.push_back({band.low, band.high});
    myJitter_->setBandMarks(std::move(marks));

    bandTable_ = BandTable(bands, state_);
    bandSummary_->setText(QStringLiteral("Unit %1: %2 band(s), gaps wider than %3")
                              .arg(plottedUnit_)
                              .arg(bands.size())
                              .arg(QString::number(gap, 'g', 4)));
    const TextTable& table = bandTable_;
    bandList_->clear();
    bandList_->setColumnCount(static_cast<int>(table.front().size()));
    // The table's first row holds the headings, so a table of four rows fills three in the list.
    bandList_->setRowCount(static_cast<int>(table.size() - 1));
    QStringList heading;
    for (const std::string& cell : table.front()) heading << qText(cell);
    // Set after clear(), which removes the headings along with the cells, and after the column
    // count, so that every heading has its column.
    bandList_->setHorizontalHeaderLabels(heading);
    // Starts past the heading row, so table row 1 goes to list row 0. The list takes ownership of
    // each cell, and the rows and columns must exist before setItem() can fill them.
    for (std::size_t r = 1; r < table.size(); ++r)
        for (std::size_t c = 0; c < table[r].size(); ++c)
            bandList_->setItem(static_cast<int>(r - 1), static_cast<int>(c), listCell(table[r][c]));
    bandPanel_->show();
}

// Tab-separated, so that it pastes into a spreadsheet's cells.
void JitterPlot::copyBands() { QGuiApplication::clipboard()->setText(qText(JoinTable(bandTable_, '\t'))); }

void JitterPlot::saveBands()
{
    DesktopFiles* files = services().files;
    // The table is empty until bands have been found, and again after each new plot.
    if (files == nullptr || bandTable_.empty()) return;
    const QString suggested =
        QDir::current().filePath(QStringLiteral("bands-of-hidden-unit-%1.csv").arg(plottedUnit_));
    const QString path = files->chooseFileToSave(this, QStringLiteral("Save The Bands As A CSV File"),
                                                 suggested, QStringLiteral("CSV files (*.csv)"));
    // An empty path means that the user cancelled, which is no error and needs no message.
    if (path.isEmpty()) return;
    // SaveWholeFile() gives a reason only when it fails. Path and reason are filled in by a single
    // arg() call, so a percent sign followed by a digit in the path is not taken for a
    // placeholder.
    if (const auto reason = SaveWholeFile(path, QByteArray::fromStdString(JoinTable(bandTable_, ','))))
        messages().messageBox(
            QStringLiteral("The bands were not saved.\rThe file %1 could not be written: %2")
                .arg(QDir::toNativeSeparators(path), *reason),
            MessageIcon::Exclamation);
}

// The plot as it is drawn, marks included, at the size it has on the page.
void JitterPlot::savePicture()
{
    if (!plotted_) {
        messages().messageBox(QStringLiteral("There is no plot to save yet.\rPress Ok to draw one first."));
        return;
    }
    if (services().files == nullptr) return;
    // The size must be the canvas's own, as paintPicture() scales its coordinates by the widget's
    // width and height. The function draws on whatever painter it is handed, so text and lines
    // need not pass through the screen image while the step list is kept.
    const Picture picture{myJitter_->size(), [this](QPainter& painter) { myJitter_->paintPicture(painter); },
                          windowTitle()};
    // The suggested name carries plottedUnit_ and not the number in the box, which may have been
    // edited since the plot was drawn.
    savePictureAs(this, *services().files, messages(), picture,
                  QStringLiteral("density-plot-of-hidden-unit-%1").arg(plottedUnit_));
}

}   // namespace tolvane
