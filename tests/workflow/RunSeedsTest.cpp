// Repeating a run: the seeds a user may type, and training again from the
// starting values of the network in place.

#include "RunSeeds.h"
#include "NetworkBuilder.h"
#include "TrainingRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Surrounding spaces and tabs and leading zeros are taken, but a sign, a point, an exponent or a
// space between digits is not. The limit goes by value and not by length: "0004294967295" has 13
// digits and is taken, while "4294967296", one more than 32 bits hold, is refused. Refused text
// gives an empty optional, so it cannot be mistaken for the seed 0.
TEST(ParseSeed, TakesWholeNumbersOfThirtyTwoBits)
{
    struct Row {
        const char* Text;
        std::optional<Seed> Expected;
    };
    for (const Row& row :
         {Row{"0", 0u}, Row{"42", 42u}, Row{"  7 ", 7u}, Row{"\t12\t", 12u}, Row{"4294967295", 4294967295u},
          Row{"0004294967295", 4294967295u}, Row{"4294967296", {}}, Row{"99999999999999999999", {}},
          Row{"", {}}, Row{"   ", {}}, Row{"-1", {}}, Row{"+5", {}}, Row{"1.5", {}}, Row{"1e3", {}},
          Row{"1 2", {}}, Row{"12a", {}}, Row{"0x10", {}}, Row{"1,000", {}}, Row{"\xd9\xa3", {}}})
        EXPECT_EQ(ParseSeed(row.Text), row.Expected) << '"' << row.Text << '"';
}

// The exclusive-or problem, trained through the run as the setup page drives it.
NetworkState ExclusiveOr()
{
    // No seed is pinned in this function; the tests compare a run with its own repeat, not with
    // fixed numbers.
    NetworkState state =
        fixtures::MakeNetwork(2, 3, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0}, {1}, {1}, {0}});
    state.NetworkType = "IntDev";
    state.LearningRate = 0.5;
    state.HitCriterion = 0.01;
    state.StopAtMaxEpochs = true;
    // With this rule off, the length of a run depends on MaxEpochs alone, so both runs of a
    // comparison have the same number of epochs.
    state.StopOnAllHits = false;
    // 60 epochs are no multiple of 7: the printouts fall at 7, 14, up to 56, and the run adds a
    // closing row at 60.
    state.PrintInterval = 7;
    state.MinStartBias = -0.3;
    state.MaxStartBias = 0.3;
    return state;
}

// Trains further epochs on top of those already counted and leaves FreshStart as the caller set
// it. A failed ASSERT here only leaves this helper; the calling test goes on.
void Train(NetworkState& state, int epochs)
{
    state.MaxEpochs = state.EpochCount + epochs;
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    while (!run.Stopped()) ASSERT_FALSE(run.RunEpoch());
    run.Finish();
}

// Epoch and SSE follow each other in one flat list, so a single comparison covers both. Rows count
// from 1.
std::vector<double> History(const NetworkState& state)
{
    std::vector<double> rows;
    for (int n = 1; n <= state.SSEHistoryCount; ++n) {
        rows.push_back(state.SSEHistory[n].Epoch);
        rows.push_back(state.SSEHistory[n].SSE);
    }
    return rows;
}

// Every comparison is exact, since a repeat must do the same arithmetic in the same order. The
// generator's position is compared too: a repeat that drew more or fewer random numbers would fail
// here even with equal weights.
void ExpectSameNetwork(const NetworkState& a, const NetworkState& b)
{
    EXPECT_TRUE(a.InputHiddenWeights == b.InputHiddenWeights);
    EXPECT_TRUE(a.HiddenOutputWeights == b.HiddenOutputWeights);
    for (int j = 1; j <= a.NumHidden; ++j) EXPECT_EQ(a.HiddenUnits[j].Threshold, b.HiddenUnits[j].Threshold);
    EXPECT_EQ(a.OutputUnits[1].Threshold, b.OutputUnits[1].Threshold);
    EXPECT_EQ(a.EpochCount, b.EpochCount);
    EXPECT_EQ(History(a), History(b));
    EXPECT_EQ(a.Random.Position(), b.Random.Position());
}

// Reset, then training as "Continue Training" does, repeats the first run to
// the last bit, even after a run with other settings and changed start ranges.
TEST(ResetToStartingValues, TrainingAgainRepeatsTheRun)
{
    NetworkState state = ExclusiveOr();
    state.FreshStart = true;
    RandomizeWeights(state);
    RandomizeThresholds(state);
    Train(state, 60);
    // The copy is the record to compare with, because state itself is trained on and reset below.
    const NetworkState first = state;

    state.FreshStart = false;
    state.LearningRate = 2;
    Train(state, 25);
    // Changed after the weights were drawn: a reset that drew by the present ranges would miss the
    // first run's starting weights.
    state.MaxStartWeight = 4;
    state.BiasSign = "Neg";

    const ResetOutcome outcome = ResetToStartingValues(state);
    ASSERT_TRUE(outcome.Reset);
    EXPECT_FALSE(outcome.Fault);
    EXPECT_EQ(state.EpochCount, 0);
    EXPECT_FALSE(state.FreshStart);
    ASSERT_EQ(state.SSEHistoryCount, 1);
    // Equal SSE at epoch 0 shows that the starting weights and thresholds are back before any
    // training hides a difference.
    EXPECT_EQ(state.SSEHistory[1].SSE, first.SSEHistory[1].SSE);
    EXPECT_EQ(state.TotalSSE, first.SSEHistory[1].SSE);

    // The second run used a rate of 2, so the first run's rate has to be put back for the repeat.
    state.LearningRate = 0.5;
    Train(state, 60);
    ExpectSameNetwork(state, first);
}

TEST(ResetToStartingValues, NothingBeforeANetworkStarted)
{
    // No weights or thresholds are drawn in this test, so there is nothing to go back to, and the
    // refused reset must leave both counts alone.
    NetworkState state = ExclusiveOr();
    state.EpochCount = 5;
    state.SSEHistoryCount = 3;
    EXPECT_FALSE(ResetToStartingValues(state).Reset);
    EXPECT_EQ(state.EpochCount, 5);
    EXPECT_EQ(state.SSEHistoryCount, 3);
}

// Starting values that overflow the logistic leave the network unmeasured.
TEST(ResetToStartingValues, AFaultLeavesTheNetworkUnmeasured)
{
    NetworkState state = ExclusiveOr();
    // Both ends of each range are equal, so the size of the values does not depend on the seed.
    state.MinStartBias = 1e300;
    state.MaxStartBias = 1e300;
    state.BiasSign = "Neg";
    state.MinStartWeight = 1e300;
    state.MaxStartWeight = 1e300;
    state.WeightSign = "Neg";
    RandomizeWeights(state);
    RandomizeThresholds(state);
    SetLayerUnitType(state, "IntDev", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");
    const ResetOutcome outcome = ResetToStartingValues(state);
    // Reset and Fault are both set: the values were put back, and only the measurement after it
    // failed.
    EXPECT_TRUE(outcome.Reset);
    EXPECT_TRUE(outcome.Fault);
    EXPECT_TRUE(std::isnan(state.TotalSSE));
    EXPECT_EQ(state.SSEHistoryCount, 0);
}

}   // namespace
}   // namespace tolvane
