/*
 * Supplies the wording, size and settings of the page for random starting thresholds as one
 * constant table and passes it to StartRangePage, which the page class extends without behaviour
 * of its own.
 */
#include "BiasStart.h"

namespace tolvane {

namespace {

// A reversed range closes the page with the default range in force.
const StartRangePageTable BiasStartPage{
    .title = "Set Parameters For Randomly Choosing Initial Thresholds Or Biases",
    .designTwips = QSize(11655, 9120),
    .instruction = "Use The Controls Below To Control The Range Of Numbers From Which Thresholds "
                   "Or Biases Will Be Randomly Selected",
    .nameStem = "Bias",
    .maximumCaption = "Set The Maximum (Absolute) Value Of A Random Starting Threshold Or Bias",
    .minimumCaption = "Set The Minimum (Absolute) Value Of A Random Starting Threshold Or Bias",
    .maximumBoxText = "0.00",
    .minimumBoxText = "0.00",
    .largeStep = 5,
    .signFrameCaption = "Threshold/Bias Sign Selector",
    .signCaptions = {"Positive And Negative Biases", "Only Positive Biases", "Only Negative Biases"},
    .settings = ThresholdStartSettings,
    .closesOnReversedRange = true,
};

}   // namespace

// The table has static storage duration, so it stays valid for as long as a page built while the
// program runs.
BiasStart::BiasStart(const PageServices& services, NetworkState& state)
    : StartRangePage(services, state, BiasStartPage)
{
}

}   // namespace tolvane
