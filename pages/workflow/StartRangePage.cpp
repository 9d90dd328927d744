/*
 * Lets the user set the minimum, maximum and sign of one group of start values; a table supplies
 * the texts, the defaults and the NetworkState members to write, so the same code serves different
 * groups. A clicked sign goes into the state at once, while the two bounds are read from their
 * boxes only when "Use These Settings" is pressed. Sliders write into the boxes but not the
 * reverse, so the box text is what counts. The page hands nothing back on closing: its results are
 * already in the state.
 */
#include "StartRangePage.h"

#include "MessageService.h"
#include "PageControls.h"
#include "PageNumbers.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace tolvane {

namespace {

// These words are both the values stored as the sign in the state and the first part of the option
// buttons' object names, so changing one changes both. Their order must match the table's sign
// captions.
const std::array<const char*, 3> SignKeys{"Both", "Pos", "Neg"};
// Slider positions are whole hundredths: position 50 stands for 0.50.
constexpr int SliderMaximum = 500;   // 5.00

// Joins the parts of an object name: "Max", a stem of "Wt" and "Slider" give "MaxWtSlider".
QString controlName(const char* prefix, const char* stem, const char* kind)
{
    return QString::fromLatin1(prefix) + QString::fromLatin1(stem) + QString::fromLatin1(kind);
}

const char* boundPrefix(int bound) { return bound == 0 ? "Max" : "Min"; }

}   // namespace

// The settings hold pointers to members, so each line writes whichever NetworkState field the
// table names.
void useDefaultStarts(NetworkState& state, const StartRangeSettings& settings)
{
    state.*settings.minimum = settings.defaultMinimum;
    state.*settings.maximum = settings.defaultMaximum;
    state.*settings.sign = "Both";
}

StartRangePage::StartRangePage(const PageServices& services, NetworkState& state,
                               const StartRangePageTable& table)
    : Page(services, table.designTwips), state_(state), table_(table)
{
    setWindowTitle(QString::fromLatin1(table.title));
    // The order matters: the layout and the connections use the control pointers, and connecting
    // last keeps the set-up of the sliders from overwriting the design texts in the boxes.
    createControls();
    createLayout();
    connectSignals();
}

void StartRangePage::createControls()
{
    QWidget* page = content();
    instruction_ = makeHeading(page, QStringLiteral("Label1"), table_.instruction);

    // Both arrays are indexed by bound, so the maximum must stay first, in step with boundPrefix
    // and range_.
    const std::array<const char*, 2> captions{table_.maximumCaption, table_.minimumCaption};
    const std::array<const char*, 2> boxTexts{table_.maximumBoxText, table_.minimumBoxText};
    for (int bound = Maximum; bound <= Minimum; ++bound) {
        const char* prefix = boundPrefix(bound);
        RangeControls& controls = range_[bound];
        controls.label = makeLabel(page, controlName(prefix, table_.nameStem, "Label"), captions[bound]);
        controls.slider = makeSlider(page, controlName(prefix, table_.nameStem, "Slider"), SliderMaximum, 1,
                                     table_.largeStep);
        controls.slider->setTickPosition(QSlider::TicksBelow);
        // 500 / 10 puts a tick at every 50 positions, that is every 0.50.
        controls.slider->setTickInterval(SliderMaximum / 10);
        controls.box = makeNumberBox(page, controlName(prefix, table_.nameStem, "Box"),
                                     designNumber(boxTexts[bound]), 6);
    }

    signFrame_ = makeFrame(page, QStringLiteral("Frame1"), table_.signFrameCaption);
    // Index 0, "Both", starts checked, which agrees with the sign onLoad puts into the state.
    for (int index = 0; index < int(signOptions_.size()); ++index)
        signOptions_[index] = makeOption(signFrame_, controlName(SignKeys[index], table_.nameStem, "Option"),
                                         table_.signCaptions[index], index == 0);

    useButton_ = makeButton(page, QStringLiteral("UseButton"), QStringLiteral("Use These Settings"));
    defaultButton_ = makeButton(page, QStringLiteral("ExitButton"), QStringLiteral("Use Default Settings"));
}

void StartRangePage::createLayout()
{
    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(40, 24, 40, 28);
    layout->addWidget(instruction_);
    layout->addStretch(1);

    for (int bound = Maximum; bound <= Minimum; ++bound) {
        if (bound != Maximum) layout->addSpacing(28);
        layout->addWidget(range_[bound].label);
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(range_[bound].slider, 1);
        row->addWidget(range_[bound].box, 0, Qt::AlignTop);
        layout->addLayout(row);
    }
    layout->addStretch(1);

    auto* signs = new QVBoxLayout(signFrame_);
    for (QRadioButton* option : signOptions_) signs->addWidget(option);
    auto* signRow = new QHBoxLayout;
    signRow->addStretch(1);
    signRow->addWidget(signFrame_, 2);
    signRow->addStretch(1);
    layout->addLayout(signRow);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(useButton_);
    buttons->addSpacing(32);
    buttons->addWidget(defaultButton_);
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void StartRangePage::connectSignals()
{
    for (const RangeControls& controls : range_) {
        QLineEdit* box = controls.box;
        // Only this direction is connected: a number typed into the box stays as typed and leaves
        // the slider where it was.
        connect(controls.slider, &QSlider::valueChanged, this,
                [box](int position) { box->setText(sliderText(position)); });
    }
    for (int index = 0; index < int(signOptions_.size()); ++index)
        connect(signOptions_[index], &QRadioButton::clicked, this, [this, index] { chooseSign(index); });
    connect(useButton_, &QPushButton::clicked, this, &StartRangePage::useTheseSettings);
    connect(defaultButton_, &QPushButton::clicked, this, &StartRangePage::useDefaultSettings);
}

// The boxes start from their design texts, not from the settings in force;
// only the sign is reset, so closing the page with its close box leaves the
// range as it was and the sign "Both".
void StartRangePage::onLoad()
{
    state_.*table_.settings.sign = SignKeys[0];
    for (RangeControls& bound : range_) {
        // Without the blocker, setValue would emit valueChanged and replace the design text in the
        // box with the slider's own, limited to the slider's range. A box without a number puts
        // the slider at 0.
        const QSignalBlocker quiet(bound.slider);
        bound.slider->setValue(sliderPosition(numberInBox(bound.box->text()).value_or(0)));
    }
}

void StartRangePage::chooseSign(int index) { state_.*table_.settings.sign = SignKeys.at(index); }

void StartRangePage::useTheseSettings()
{
    // Both boxes are read before anything is stored, so a bad entry in either leaves the stored
    // bounds unchanged. When both are bad, only the maximum is reported first.
    const std::optional<double> maximum = numberIn(Maximum);
    if (!maximum) return;
    const std::optional<double> minimum = numberIn(Minimum);
    if (!minimum) return;

    const StartRangeSettings& settings = table_.settings;
    state_.*settings.minimum = *minimum;
    state_.*settings.maximum = *maximum;
    // Equal bounds are accepted, so 0.5 and 0.5 closes the page. A maximum of 0.2 with a minimum
    // of 0.5 goes on to the message and the defaults.
    if (*maximum >= *minimum) {
        unload();
        return;
    }
    // The answer is not looked at: OK and Cancel both lead to the default range. The sign chosen
    // by the user is kept.
    messages().messageBox(reversedRangeMessage(), MessageIcon::Critical, MessageButtons::OkCancel);
    state_.*settings.minimum = settings.defaultMinimum;
    state_.*settings.maximum = settings.defaultMaximum;
    // The table decides whether the page closes with the defaults in force or stays open and shows
    // them for another try.
    if (table_.closesOnReversedRange) {
        unload();
        return;
    }
    showRange(settings.defaultMinimum, settings.defaultMaximum);
}

void StartRangePage::useDefaultSettings()
{
    useDefaultStarts(state_, table_.settings);
    unload();
}

// The number in the box of that bound; when it holds none, the user is told
// which box and the box is ready for a new entry.
std::optional<double> StartRangePage::numberIn(Bound bound)
{
    QLineEdit* box = range_[bound].box;
    const std::optional<double> number = numberInBox(box->text());
    if (number) return number;
    const QString which = bound == Maximum ? QStringLiteral("maximum") : QStringLiteral("minimum");
    const QString problem = box->text().trimmed().isEmpty()
        ? QStringLiteral("The box is empty.")
        : QStringLiteral("\"%1\" is not a number.").arg(box->text().trimmed());
    // The three texts go in through one arg call, so a "%1" typed by the user is shown as it is
    // and not taken for a place to fill.
    messages().messageBox(QStringLiteral("The %1 value must be a number, such as %2.\r%3\r"
                                         "The range has not been changed.")
                              .arg(which, designNumber("0.5"), problem),
                          MessageIcon::Exclamation);
    box->setFocus();
    box->selectAll();
    return std::nullopt;
}

void StartRangePage::showRange(double minimum, double maximum)
{
    showBound(Minimum, minimum);
    showBound(Maximum, maximum);
}

void StartRangePage::showBound(Bound bound, double value)
{
    // The box gets the exact value, while the slider can only show the nearest position within its
    // range. Blocking its signal keeps that rounded or limited position from being written back
    // over the box.
    range_[bound].box->setText(generalText(value));
    const QSignalBlocker quiet(range_[bound].slider);
    range_[bound].slider->setValue(sliderPosition(value));
}

QString StartRangePage::reversedRangeMessage() const
{
    const StartRangeSettings& settings = table_.settings;
    return QStringLiteral("The minimum value cannot be larger than the maximum value.\r"
                          "The default range is used instead: minimum %1, maximum %2.")
        .arg(generalText(settings.defaultMinimum), generalText(settings.defaultMaximum));
}

}   // namespace tolvane
