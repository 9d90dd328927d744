#include "WeightStart.h"

namespace tolvane {

namespace {

// A reversed range leaves the page open, showing the default range.
const StartRangePageTable WeightStartPage{
    .title = "Set Parameters For Randomly Choosing Initial Weights",
    .designTwips = QSize(11790, 9495),
    .instruction = "Use The Controls Below To Control The Range Of Numbers From Which Weights "
                   "Will Be Randomly Selected",
    .nameStem = "Wt",
    .maximumCaption = "Set The Maximum (Absolute) Value Of A Random Starting Weight",
    .minimumCaption = "Set The Minimum (Absolute) Value Of A Random Starting Weight",
    .maximumBoxText = "1.00",
    .minimumBoxText = "0.00",
    .largeStep = 2,
    .signFrameCaption = "Weight Sign Selector",
    // A single "&" would mark a keyboard shortcut; "&&" shows one ampersand.
    .signCaptions = {"Positive && Negative Weights", "Only Positive Weights", "Only Negative Weights"},
    .settings = WeightStartSettings,
    .closesOnReversedRange = false,
};

}   // namespace

WeightStart::WeightStart(const PageServices& services, NetworkState& state)
    : StartRangePage(services, state, WeightStartPage)
{
}

}   // namespace tolvane
