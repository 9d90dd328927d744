#pragma once
// Networks whose summaries the tests read back: exclusive-or with chosen
// weights (values that need all 17 digits among them), with and without
// direct connections, with no hidden units, with one history row, with the
// largest and smallest doubles; and a
// digits-size network of seeded values for the speed comparison.

#include "CreateExcelSummary.h"
#include "NetworkState.h"

#include <string>

namespace tolvane::fixtures {

struct SummaryFixture {
    std::string name;
    int hidden = 2;
    bool direct = false;
    int historyRows = 3;
    // The largest doubles of either sign and their neighbours among the
    // weights, and the smallest one as the learning rate.
    bool extremes = false;
};

// The exclusive-or problem with every field of the summary chosen by hand.
NetworkState XorSummaryState(const SummaryFixture& fixture);

// 1,797 patterns, 64 inputs, 32 hidden units, 10 outputs, values from a seeded generator.
NetworkState DigitsSizeState();

inline constexpr SummaryMoment FixedMoment{2026, 12, 16, 21, 37, 5};

// The state as JSON, for the read-back script to work out the cells on its own.
std::string FixtureJson(const NetworkState& state, const SummaryMoment& moment);

}   // namespace tolvane::fixtures
