#pragma once
// The start-range pages, WeightStart and BiasStart: twins that let the user
// choose the range (absolute values) and the sign rule of the random starting
// weights or thresholds. One implementation serves both; a table holds every
// difference between them.
//
// The sign is written into the state the moment an option is clicked. The
// range is written only by "Use These Settings", which closes the page when
// minimum <= maximum; a reversed range restores the default range after a
// message (the weight page then stays open showing it, the threshold page
// closes). "Use Default Settings" restores the default range and sign and
// closes. A box that holds no number gets a message and changes nothing.

#include "NetworkState.h"
#include "Page.h"

#include <array>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

namespace tolvane {

// The settings one page writes, and their defaults.
struct StartRangeSettings {
    double NetworkState::*minimum;
    double NetworkState::*maximum;
    std::string NetworkState::*sign;
    double defaultMinimum;
    double defaultMaximum;
};

inline constexpr StartRangeSettings WeightStartSettings{
    &NetworkState::MinStartWeight, &NetworkState::MaxStartWeight, &NetworkState::WeightSign, 0, 0.1};
inline constexpr StartRangeSettings ThresholdStartSettings{
    &NetworkState::MinStartBias, &NetworkState::MaxStartBias, &NetworkState::BiasSign, 0, 0};

// The default range and the sign "Both".
void useDefaultStarts(NetworkState& state, const StartRangeSettings& settings);

// Everything in which the two pages differ.
struct StartRangePageTable {
    const char* title;
    QSize designTwips;
    const char* instruction;
    // Control names are built on it: "Max" + stem + "Slider", "Both" + stem + "Option".
    const char* nameStem;
    const char* maximumCaption;
    const char* minimumCaption;
    const char* maximumBoxText;   // design texts, in C notation
    const char* minimumBoxText;
    int largeStep;
    const char* signFrameCaption;
    std::array<const char*, 3> signCaptions;   // "Both", "Pos", "Neg", in that order
    StartRangeSettings settings;
    bool closesOnReversedRange;
};

class StartRangePage : public Page {
    Q_OBJECT

protected:
    StartRangePage(const PageServices& services, NetworkState& state, const StartRangePageTable& table);

    void onLoad() override;

private:
    enum Bound { Maximum, Minimum };
    struct RangeControls {
        QLabel* label = nullptr;
        QSlider* slider = nullptr;
        QLineEdit* box = nullptr;
    };

    void createControls();
    void createLayout();
    void connectSignals();

    void chooseSign(int index);
    void useTheseSettings();
    void useDefaultSettings();
    std::optional<double> numberIn(Bound bound);
    void showRange(double minimum, double maximum);
    void showBound(Bound bound, double value);
    QString reversedRangeMessage() const;

    NetworkState& state_;
    const StartRangePageTable& table_;

    QLabel* instruction_ = nullptr;
    std::array<RangeControls, 2> range_{};   // by Bound
    QGroupBox* signFrame_ = nullptr;
    std::array<QRadioButton*, 3> signOptions_{};
    QPushButton* useButton_ = nullptr;
    QPushButton* defaultButton_ = nullptr;
};

}   // namespace tolvane
