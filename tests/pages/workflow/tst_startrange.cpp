// The twin start-range pages, WeightStart and BiasStart, driven through the
// same tables: design values, the sliders, the sign written on click, and the
// accept, reversed-range, not-a-number and default paths.

#include "BiasStart.h"
#include "ControlNames.h"
#include "PageTestSupport.h"
#include "WeightStart.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

using namespace tolvane;
using namespace pagetest;

namespace {

// How the twins name their controls: "MaxWtBox", "MaxBiasBox", ...
QString stemOf(const QString& twin)
{
    // A stem joins a prefix and a kind into a full name: "Max" + "Wt" + "Box" gives "MaxWtBox". A
    // twin name other than "weights" gets the "Bias" stem, so a misspelled table row would drive
    // the thresholds page.
    return twin == "weights" ? QStringLiteral("Wt") : QStringLiteral("Bias");
}

// A copy of one twin's three start-range fields, so that a test can compare minimum, maximum and
// sign in one step.
struct Range {
    double minimum = 0;
    double maximum = 0;
    std::string sign;
    // Memberwise and exact, with no tolerance for the doubles. That suits the tables, where a
    // typed "0.3" and the literal 0.3 give the same value.
    bool operator==(const Range&) const = default;
};

// The range used before each test: neither twin's default.
constexpr double StartMinimum = 0.2;
constexpr double StartMaximum = 0.9;

}   // namespace

// Runs one set of tests over both pages. A test calls loadTwin() first, because it sets the page,
// the twin and the stem that the control lookups and range() depend on.
class tst_StartRange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test calls the slot ending in "_data" to fill the table, then runs the slot of the same
    // name once per row, with init() and cleanup() around each row.
    void designValues_data();
    void designValues();
    void loadResetsOnlyTheSign_data();
    void loadResetsOnlyTheSign();
    void sliderWritesItsBox_data();
    void sliderWritesItsBox();
    void signIsWrittenOnClick_data();
    void signIsWrittenOnClick();
    void useTheseSettings_data();
    void useTheseSettings();
    void theBoxesAreReadNotTheSliders_data();
    void theBoxesAreReadNotTheSliders();
    void useDefaultSettings_data();
    void useDefaultSettings();

private:
    void loadTwin(const QString& twin);
    template <typename T = QWidget>
    T* control(const QString& name) const
    {
        return requireControl<T>(page_.data(), name);
    }
    // Looks a control up by its two halves with the loaded twin's stem between them: "Min" and
    // "Slider" find "MinBiasSlider" on the thresholds page.
    template <typename T = QWidget>
    T* control(const QString& prefix, const char* kind) const
    {
        return control<T>(prefix + stem_ + QString::fromLatin1(kind));
    }
    Range range() const;
    // The pointer is tested first because it is null once the page has been destroyed. A page
    // object that still exists counts as open only while the navigator has it loaded.
    bool pageIsOpen() const { return page_ && world_->navigator.isLoaded(page_); }
    // Takes the full control name. QAbstractButton covers both the push buttons and the sign
    // options.
    void click(const QString& button) { clickOn(control<QAbstractButton>(button)); }

    std::unique_ptr<PageWorld> world_;
    // Goes null by itself when the page is destroyed, so a test can still ask about the page after
    // closing it.
    QPointer<Page> page_;
    QString twin_;
    QString stem_;
};

// Gives the default locale a decimal point, so that texts such as "0.37" don't depend on the
// regional settings of the machine.
void tst_StartRange::initTestCase() { QLocale::setDefault(QLocale::c()); }

void tst_StartRange::init()
{
    // A new world for each table row keeps state and recorded messages from reaching the next one.
    world_ = std::make_unique<PageWorld>();
    NetworkState& state = *world_->state;
    // Both twins start from the same numbers, so one expected range serves whichever page a row
    // loads.
    state.MinStartWeight = state.MinStartBias = StartMinimum;
    state.MaxStartWeight = state.MaxStartBias = StartMaximum;
    // Loading a page sets the sign to "Both". Starting from another value makes that reset
    // visible.
    state.WeightSign = state.BiasSign = "Neg";
}

void tst_StartRange::cleanup()
{
    // page_ needs no reset of its own: it owns nothing and clears itself when the page is
    // destroyed.
    world_.reset();
    destroyUnloadedPages();
}

void tst_StartRange::loadTwin(const QString& twin)
{
    // The name and the stem must match the page loaded below. If they differed, lookups would use
    // the other twin's control names and range() would read the other twin's fields.
    twin_ = twin;
    stem_ = stemOf(twin);
    if (twin == "weights")
        page_ = world_->loadAndShow<WeightStart>();
    else
        page_ = world_->loadAndShow<BiasStart>();
}

Range tst_StartRange::range() const
{
    // Reads the network state and not the page, so it also works after the page has closed. The
    // result is a copy that later changes don't touch.
    const NetworkState& state = *world_->state;
    return twin_ == "weights" ? Range{state.MinStartWeight, state.MaxStartWeight, state.WeightSign}
                              : Range{state.MinStartBias, state.MaxStartBias, state.BiasSign};
}

// designValues() picks list entries by position, so the order given beside each column has to be
// kept in both rows.
void tst_StartRange::designValues_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("captions");   // instruction, maximum, minimum, sign frame
    QTest::addColumn<QStringList>("boxes");      // maximum, minimum
    QTest::addColumn<QList<int>>("sliders");     // maximum, minimum
    QTest::addColumn<int>("largeStep");
    QTest::addColumn<QStringList>("signCaptions");   // Both, Pos, Neg

    // The slider counts hundredths, so "1.00" goes with 100. In Qt button text a doubled ampersand
    // shows as a single one, and text() returns it doubled, as it is stored.
    QTest::newRow("weights")
        << "weights"
        << "Set Parameters For Randomly Choosing Initial Weights"
        << QStringList{"Use The Controls Below To Control The Range Of Numbers From Which Weights Will Be "
                       "Randomly Selected",
                       "Set The Maximum (Absolute) Value Of A Random Starting Weight",
                       "Set The Minimum (Absolute) Value Of A Random Starting Weight", "Weight Sign Selector"}
        << QStringList{"1.00", "0.00"} << QList<int>{100, 0} << 2
        << QStringList{"Positive && Negative Weights", "Only Positive Weights", "Only Negative Weights"};
    // Here the design maximum is 0, not 1, and the large step is 5, not 2. The first sign caption
    // spells out "And", so the rows can't share their captions.
    QTest::newRow("thresholds")
        << "thresholds"
        << "Set Parameters For Randomly Choosing Initial Thresholds Or Biases"
        << QStringList{"Use The Controls Below To Control The Range Of Numbers From Which Thresholds Or "
                       "Biases Will Be Randomly Selected",
                       "Set The Maximum (Absolute) Value Of A Random Starting Threshold Or Bias",
                       "Set The Minimum (Absolute) Value Of A Random Starting Threshold Or Bias",
                       "Threshold/Bias Sign Selector"}
        << QStringList{"0.00", "0.00"} << QList<int>{0, 0} << 5
        << QStringList{"Positive And Negative Biases", "Only Positive Biases", "Only Negative Biases"};
}

// The expected values come from the page's design and not from the state: init() stored 0.2 and
// 0.9, yet the weights boxes show "0.00" and "1.00".
void tst_StartRange::designValues()
{
    QFETCH(QString, twin);
    QFETCH(QString, title);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, sliders);
    QFETCH(int, largeStep);
    QFETCH(QStringList, signCaptions);

    loadTwin(twin);

    QCOMPARE(page_->windowTitle(), title);
    QCOMPARE(captionOf(control("Label1")), captions[0]);
    QCOMPARE(captionOf(control("Max", "Label")), captions[1]);
    QCOMPARE(captionOf(control("Min", "Label")), captions[2]);
    QCOMPARE(captionOf(control("Frame1")), captions[3]);
    QCOMPARE(captionOf(control("Max", "Box")), boxes[0]);
    QCOMPARE(captionOf(control("Min", "Box")), boxes[1]);
    QCOMPARE(control<QSlider>("Max", "Slider")->value(), sliders[0]);
    QCOMPARE(control<QSlider>("Min", "Slider")->value(), sliders[1]);
    // Both sliders run from 0 to 500 hundredths, which is 0 to 5 in the boxes. The large step
    // alone differs between the twins.
    for (const char* bound : {"Max", "Min"}) {
        auto* slider = control<QSlider>(bound, "Slider");
        QCOMPARE(slider->minimum(), 0);
        QCOMPARE(slider->maximum(), 500);
        QCOMPARE(slider->singleStep(), 1);
        QCOMPARE(slider->pageStep(), largeStep);
    }
    // Same order as the signCaptions column. Index 0, "Both", is the checked one even though the
    // state held "Neg" before the load.
    const QStringList signs{"Both", "Pos", "Neg"};
    for (int sign = 0; sign < signs.size(); ++sign) {
        auto* option = control<QRadioButton>(signs[sign], "Option");
        QCOMPARE(option->text(), signCaptions[sign]);
        QCOMPARE(option->isChecked(), sign == 0);
        // Qt makes radio buttons under one parent exclusive by default, so sharing the frame is
        // what lets a click on one option clear the others.
        QCOMPARE(option->parentWidget(), control("Frame1"));
    }
    QCOMPARE(captionOf(control("UseButton")), QStringLiteral("Use These Settings"));
    // Despite its name, this control carries the default-settings caption, and
    // useDefaultSettings() clicks it for that purpose.
    QCOMPARE(captionOf(control("ExitButton")), QStringLiteral("Use Default Settings"));
}

// Also fills the table of theBoxesAreReadNotTheSliders(), so a change to these rows affects both
// tests.
void tst_StartRange::loadResetsOnlyTheSign_data()
{
    QTest::addColumn<QString>("twin");
    QTest::newRow("weights") << "weights";
    QTest::newRow("thresholds") << "thresholds";
}

// Closing with the window's close box right away leaves the range as it was
// and the sign "Both".
void tst_StartRange::loadResetsOnlyTheSign()
{
    QFETCH(QString, twin);

    loadTwin(twin);
    // The load has already turned "Neg" into "Both" and left the two numbers alone. The same
    // comparison after the close shows that closing writes nothing more.
    QCOMPARE(range(), (Range{StartMinimum, StartMaximum, "Both"}));
    page_->close();

    QVERIFY(!pageIsOpen());
    QCOMPARE(range(), (Range{StartMinimum, StartMaximum, "Both"}));
    QVERIFY(world_->messages.messages().isEmpty());
}

// The text is the position divided by 100 without trailing zeros: 37 gives "0.37", 250 gives "2.5"
// and 500 gives "5".
void tst_StartRange::sliderWritesItsBox_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("bound");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");

    for (const char* twin : {"weights", "thresholds"}) {
        QTest::addRow("%s: maximum at the end", twin) << twin << "Max" << 500 << "5";
        QTest::addRow("%s: maximum 37", twin) << twin << "Max" << 37 << "0.37";
        QTest::addRow("%s: maximum 100", twin) << twin << "Max" << 100 << "1";
        QTest::addRow("%s: minimum 25", twin) << twin << "Min" << 25 << "0.25";
        QTest::addRow("%s: minimum 250", twin) << twin << "Min" << 250 << "2.5";
        QTest::addRow("%s: minimum 0", twin) << twin << "Min" << 0 << "0";
    }
}

void tst_StartRange::sliderWritesItsBox()
{
    QFETCH(QString, twin);
    QFETCH(QString, bound);
    QFETCH(int, position);
    QFETCH(QString, text);
    loadTwin(twin);
    auto* slider = control<QSlider>(bound + stem_ + "Slider");
    // From elsewhere, so that the move is a change even to 0.
    slider->setSliderPosition(position == 0 ? 1 : 0);

    // The expected text also proves that the box was rewritten: the minimum box starts as "0.00",
    // and a move from 1 back to 0 leaves "0".
    slider->setSliderPosition(position);

    QCOMPARE(captionOf(control(bound + stem_ + "Box")), text);
    // Moving a slider changes its box but not the stored range, which still holds the numbers from
    // init().
    QCOMPARE(range(), (Range{StartMinimum, StartMaximum, "Both"}));
}

// "Both" is already set by the load, so clicking it alone would prove nothing. The third row goes
// through "Neg" first.
void tst_StartRange::signIsWrittenOnClick_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("sign");

    for (const char* twin : {"weights", "thresholds"}) {
        QTest::addRow("%s: positive", twin) << twin << QStringList{"Pos"} << "Pos";
        QTest::addRow("%s: negative", twin) << twin << QStringList{"Neg"} << "Neg";
        QTest::addRow("%s: negative, then both", twin) << twin << QStringList{"Neg", "Both"} << "Both";
    }
}

// At once, so that it holds even when the page is closed with its close box.
void tst_StartRange::signIsWrittenOnClick()
{
    QFETCH(QString, twin);
    QFETCH(QStringList, clicks);
    QFETCH(QString, sign);
    loadTwin(twin);

    for (const QString& option : clicks) click(option + stem_ + "Option");
    QCOMPARE(range().sign, sign.toStdString());
    page_->close();

    QVERIFY(!pageIsOpen());
    // The sign survives the close without either button being pressed, while the numbers stay as
    // they were.
    QCOMPARE(range(), (Range{StartMinimum, StartMaximum, sign.toStdString()}));
}

// Mind the column order: the typed texts go maximum first, but the expected numbers go minimum
// first, as in Range. Swapped values would still compile.
void tst_StartRange::useTheseSettings_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<QString>("maximumText");
    QTest::addColumn<QString>("minimumText");
    QTest::addColumn<QString>("signOption");   // empty: none clicked
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("sign");
    QTest::addColumn<QString>("message");   // empty, "reversed", or the bound whose box holds no number
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QStringList>("boxes");   // maximum, minimum, once the handler is done
    QTest::addColumn<QList<int>>("sliders");

    // Empty lists for rows whose page closes. The test doesn't index them unless staysOpen is
    // true.
    const QStringList closed;
    const QList<int> gone;
    QTest::newRow("weights: accepted") << "weights"
                                       << "1"
                                       << "0.25"
                                       << "Neg" << 0.25 << 1.0 << "Neg"
                                       << "" << false << closed << gone;
    // Equal bounds are not reversed: the minimum has to be strictly larger than the maximum to be
    // refused.
    QTest::newRow("weights: equal values accepted") << "weights"
                                                    << "0.3"
                                                    << "0.3"
                                                    << "" << 0.3 << 0.3 << "Both"
                                                    << "" << false << closed << gone;
    // The sliders cover 0 to 5, but the typed -1 and 7 are stored without clamping. Spaces around
    // the number are accepted.
    QTest::newRow("weights: beyond the sliders accepted as typed") << "weights"
                                                                   << " 7 "
                                                                   << "-1"
                                                                   << "Pos" << -1.0 << 7.0 << "Pos"
                                                                   << "" << false << closed << gone;
    // 2 is larger than 1, so the defaults 0 and 0.1 replace both typed values. The page shows them
    // as "0" and "0.1", with the sliders at 0 and 10, and the clicked sign is kept.
    QTest::newRow("weights: reversed shows the defaults and stays open")
        << "weights"
        << "1"
        << "2"
        << "Pos" << 0.0 << 0.1 << "Pos"
        << "reversed" << true << QStringList{"0.1", "0"} << QList<int>{10, 0};
    // Neither number is stored, but the sign is, because its own click wrote it. The sliders keep
    // their design positions: typing "0.2" doesn't move the minimum slider to 20.
    QTest::newRow("weights: maximum not a number")
        << "weights"
        << "abc"
        << "0.2"
        << "Neg" << StartMinimum << StartMaximum << "Neg"
        << "maximum" << true << QStringList{"abc", "0.2"} << QList<int>{100, 0};
    // An empty box counts as not a number. The valid maximum of 1 isn't stored either, so the old
    // range stays whole.
    QTest::newRow("weights: minimum empty")
        << "weights"
        << "1"
        << ""
        << "" << StartMinimum << StartMaximum << "Both"
        << "minimum" << true << QStringList{"1", ""} << QList<int>{100, 0};

    QTest::newRow("thresholds: accepted") << "thresholds"
                                          << "0.5"
                                          << "0.1"
                                          << "Pos" << 0.1 << 0.5 << "Pos"
                                          << "" << false << closed << gone;
    // The untouched design texts are a valid range, since 0 is not larger than 0.
    QTest::newRow("thresholds: design values accepted") << "thresholds"
                                                        << "0.00"
                                                        << "0.00"
                                                        << "" << 0.0 << 0.0 << "Both"
                                                        << "" << false << closed << gone;
    // The same mistake ends differently from the weights page: after the message this page closes,
    // with 0 stored for both bounds.
    QTest::newRow("thresholds: reversed closes with 0 and 0") << "thresholds"
                                                              << "0"
                                                              << "0.5"
                                                              << "Neg" << 0.0 << 0.0 << "Neg"
                                                              << "reversed" << false << closed << gone;
    // The whole text has to be a number. Reading just the leading "1.5" would have accepted it.
    QTest::newRow("thresholds: maximum not a number")
        << "thresholds"
        << "1.5.2"
        << "0"
        << "" << StartMinimum << StartMaximum << "Both"
        << "maximum" << true << QStringList{"1.5.2", "0"} << QList<int>{0, 0};
    QTest::newRow("thresholds: minimum not a number")
        << "thresholds"
        << "0.5"
        << "x"
        << "Pos" << StartMinimum << StartMaximum << "Pos"
        << "minimum" << true << QStringList{"0.5", "x"} << QList<int>{0, 0};
}

void tst_StartRange::useTheseSettings()
{
    QFETCH(QString, twin);
    QFETCH(QString, maximumText);
    QFETCH(QString, minimumText);
    QFETCH(QString, signOption);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(QString, sign);
    QFETCH(QString, message);
    QFETCH(bool, staysOpen);
    QFETCH(QStringList, boxes);
    QFETCH(QList<int>, sliders);
    loadTwin(twin);
    // The sign is chosen before the accept button, so its click has already stored it when the
    // boxes are checked.
    if (!signOption.isEmpty()) click(signOption + stem_ + "Option");
    control<QLineEdit>("Max", "Box")->setText(maximumText);
    control<QLineEdit>("Min", "Box")->setText(minimumText);
    // The reversed-range box asks OK or Cancel; the answer changes nothing.
    world_->messages.queueAnswer(MessageAnswer::Cancel);

    // The answer has to be queued before this click, which is what brings up the message. In rows
    // that expect no message it stays unused.
    click("UseButton");

    QCOMPARE(range(), (Range{minimum, maximum, sign.toStdString()}));
    QCOMPARE(pageIsOpen(), staysOpen);
    const QList<Message>& asked = world_->messages.messages();
    if (message.isEmpty()) {
        QVERIFY(asked.isEmpty());
    } else {
        // Exactly one message: a refused entry is reported once, without a second complaint after
        // the first.
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, QStringLiteral("Tolvane"));
        if (message == "reversed") {
            QCOMPARE(asked[0].icon, MessageIcon::Critical);
            QCOMPARE(asked[0].buttons, MessageButtons::OkCancel);
            // Only the opening sentence is fixed here; text may follow the line break.
            QVERIFY2(asked[0].text.startsWith("The minimum value cannot be larger than the maximum value.\r"),
                     qPrintable(asked[0].text));
        } else {
            QCOMPARE(asked[0].icon, MessageIcon::Exclamation);
            QCOMPARE(asked[0].buttons, MessageButtons::Ok);
            // The row's word goes into the text, so "minimum" expects "The minimum value must be a
            // number".
            QVERIFY2(asked[0].text.startsWith(QStringLiteral("The %1 value must be a number").arg(message)),
                     qPrintable(asked[0].text));
        }
    }
    // After a close there may be no controls left to look up, so boxes and sliders are compared
    // for an open page only.
    if (staysOpen) {
        QCOMPARE(captionOf(control("Max", "Box")), boxes[0]);
        QCOMPARE(captionOf(control("Min", "Box")), boxes[1]);
        QCOMPARE(control<QSlider>("Max", "Slider")->value(), sliders[0]);
        QCOMPARE(control<QSlider>("Min", "Slider")->value(), sliders[1]);
    }
}

void tst_StartRange::theBoxesAreReadNotTheSliders_data() { loadResetsOnlyTheSign_data(); }

void tst_StartRange::theBoxesAreReadNotTheSliders()
{
    QFETCH(QString, twin);
    loadTwin(twin);
    control<QSlider>("Max", "Slider")->setSliderPosition(300);
    control<QSlider>("Min", "Slider")->setSliderPosition(200);
    // Confirms that the slider did write its box, so the typed text below really replaces a value
    // that came from a slider.
    QCOMPARE(captionOf(control("Max", "Box")), QStringLiteral("3"));

    // Typing leaves the sliders at 300 and 200. Storing 0.75 and 0.5, and not 3 and 2, shows where
    // the accept button reads from.
    control<QLineEdit>("Max", "Box")->setText("0.75");
    control<QLineEdit>("Min", "Box")->setText("0.5");
    click("UseButton");

    QCOMPARE(range(), (Range{0.5, 0.75, "Both"}));
    QVERIFY(!pageIsOpen());
}

// The minimum needs no column because its default is 0 for both twins.
void tst_StartRange::useDefaultSettings_data()
{
    QTest::addColumn<QString>("twin");
    QTest::addColumn<double>("defaultMaximum");

    QTest::newRow("weights") << "weights" << 0.1;
    QTest::newRow("thresholds") << "thresholds" << 0.0;
}

// Whatever the boxes show and whatever sign was chosen.
void tst_StartRange::useDefaultSettings()
{
    QFETCH(QString, twin);
    QFETCH(double, defaultMaximum);
    loadTwin(twin);
    // Moves the sign away from "Both", so that finding "Both" at the end is the default button's
    // doing.
    click("Neg" + stem_ + "Option");
    control<QLineEdit>("Max", "Box")->setText("3");
    // Reading this text as a number would bring up a message. The empty message list at the end
    // shows that the boxes are ignored.
    control<QLineEdit>("Min", "Box")->setText("not a number");

    click("ExitButton");

    QCOMPARE(range(), (Range{0, defaultMaximum, "Both"}));
    QVERIFY(!pageIsOpen());
    QVERIFY(world_->messages.messages().isEmpty());
}

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(tst_StartRange)
#include "tst_startrange.moc"
