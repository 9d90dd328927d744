// A network's seed decides its whole run: the starting values, every epoch's
// order and so every weight and total SSE after it, at every kernel level;
// and the starting values can be drawn again from it.

#include "KernelDispatch.h"
#include "NetworkBuilder.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;

// 12 patterns of a 5-9-3 network with direct connections: wide enough to go
// by rows at every level, in an order that matters.
NetworkState Problem(const std::string& networkType = "IntDev")
{
    std::vector<std::vector<double>> inputs, targets;
    for (int p = 0; p < 12; ++p) {
        inputs.push_back({(p % 3) / 2.0, (p % 4) / 3.0, (p * 7 % 5) / 4.0, p / 11.0, (p % 2) * 1.0});
        targets.push_back({(p % 2) * 1.0, (p % 3 == 0) * 1.0, (p > 5) * 1.0});
    }
    NetworkState state = MakeNetwork(5, 9, 3, inputs, targets, networkType, true);
    state.LearningRate = networkType == "IntDev" ? 0.5 : 0.05;
    state.MinStartBias = -0.5;
    state.MaxStartBias = 0.5;
    return state;
}

// Every bit of the weights, thresholds and the total SSE after each epoch.
struct Trace {
    std::vector<std::uint64_t> Bits;
    void Add(double v)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        Bits.push_back(bits);
    }
    bool operator==(const Trace&) const = default;
};

void AddNetwork(Trace& trace, const NetworkState& state)
{
    for (const Array2D<double>* w :
         {&state.InputHiddenWeights, &state.HiddenOutputWeights, &state.InputOutputWeights})
        for (int s = 1; s <= w->LastRow(); ++s)
            for (int r = 1; r <= w->LastColumn(); ++r) trace.Add((*w)(s, r));
    for (const Layer* layer : {&state.HiddenUnits, &state.OutputUnits})
        for (std::size_t n = 1; n < layer->size(); ++n) trace.Add((*layer)[n].Threshold);
}

void TrainEpochs(NetworkState& state, int epochs, Trace& trace)
{
    for (int epoch = 0; epoch < epochs; ++epoch) {
        ASSERT_FALSE(TrainEpoch(state));
        ASSERT_FALSE(MeasureNetwork(state));
        trace.Add(state.TotalSSE);
        for (std::size_t p = 1; p < state.PatternOrder.size(); ++p) trace.Add(state.PatternOrder[p]);
    }
}

Trace SeededRun(std::optional<Seed> seed, NetworkState& state, int epochs = 40)
{
    Trace trace;
    RandomizeWeights(state, seed);
    RandomizeThresholds(state);
    AddNetwork(trace, state);
    TrainEpochs(state, epochs, trace);
    AddNetwork(trace, state);
    return trace;
}

class KernelLevels : public ::testing::Test {
protected:
    void TearDown() override { LimitKernelLevel(RunnableKernelSets().front()->Level); }
};

TEST_F(KernelLevels, OneSeedGivesTheSameBitsAtEveryLevel)
{
    std::optional<Trace> first;
    std::string firstLevel;
    for (const KernelSet* set : RunnableKernelSets()) {
        ASSERT_TRUE(ForceKernelLevel(set->Level));
        for (const char* type : {"IntDev", "Value"}) {
            NetworkState a = Problem(type), b = Problem(type);
            const Trace once = SeededRun(31337, a);
            EXPECT_EQ(once, SeededRun(31337, b)) << set->Level << " " << type;
            if (std::string(type) != "IntDev") continue;
            if (!first) {
                first = once;
                firstLevel = set->Level;
            } else {
                EXPECT_EQ(once, *first) << set->Level << " against " << firstLevel;
            }
        }
    }
    NetworkState other = Problem();
    EXPECT_NE(SeededRun(31338, other), *first);
}

// A run whose seed came from the clock is repeated by the seed it shows.
TEST(Seeds, AClockSeedRepeatsTheRun)
{
    NetworkState clocked = Problem();
    const Trace original = SeededRun(std::nullopt, clocked);
    NetworkState repeated = Problem();
    EXPECT_EQ(SeededRun(clocked.Random.RunSeed(), repeated), original);
    EXPECT_EQ(repeated.Random.Position(), clocked.Random.Position());
    EXPECT_EQ(clocked.Start.RunSeed, clocked.Random.RunSeed());
}

TEST(Seeds, TwoClockSeedsDiffer)
{
    NetworkState a = Problem(), b = Problem();
    RandomizeWeights(a);
    RandomizeWeights(b);
    EXPECT_NE(a.Random.RunSeed(), b.Random.RunSeed());
    EXPECT_FALSE(a.InputHiddenWeights == b.InputHiddenWeights);
}

// Training continued from a position taken up again gives the bits of one
// unbroken run: the position is all the generator keeps.
TEST(Seeds, APositionTakenUpAgainContinuesTheRun)
{
    NetworkState unbroken = Problem();
    Trace whole = SeededRun(99, unbroken, 20);
    TrainEpochs(unbroken, 20, whole);

    NetworkState first = Problem();
    Trace parts = SeededRun(99, first, 20);
    NetworkState second = Problem();
    second.InputHiddenWeights = first.InputHiddenWeights;
    second.HiddenOutputWeights = first.HiddenOutputWeights;
    second.InputOutputWeights = first.InputOutputWeights;
    for (int j = 1; j <= 9; ++j) second.HiddenUnits[j].Threshold = first.HiddenUnits[j].Threshold;
    for (int k = 1; k <= 3; ++k) second.OutputUnits[k].Threshold = first.OutputUnits[k].Threshold;
    second.Random.MoveTo(first.Random.Position());
    TrainEpochs(second, 20, parts);
    EXPECT_EQ(parts, whole);
}

// The starting values come back exactly, from the ranges they were drawn
// from, whatever the ranges are now and however far training went.
TEST(Seeds, RedrawGivesTheStartingValuesBack)
{
    NetworkState state = Problem();
    state.WeightSign = "Pos";
    state.MinStartWeight = 0.2;
    state.MaxStartWeight = 0.7;
    RandomizeWeights(state, 4242);
    RandomizeThresholds(state);
    const NetworkState started = state;
    Trace ignored;
    TrainEpochs(state, 15, ignored);
    state.MaxStartWeight = 3;
    state.WeightSign = "Neg";
    state.MaxStartBias = 2;

    ASSERT_TRUE(RedrawStartingValues(state));
    EXPECT_TRUE(state.InputHiddenWeights == started.InputHiddenWeights);
    EXPECT_TRUE(state.HiddenOutputWeights == started.HiddenOutputWeights);
    EXPECT_TRUE(state.InputOutputWeights == started.InputOutputWeights);
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(state.HiddenUnits[j].Threshold, started.HiddenUnits[j].Threshold);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(state.OutputUnits[k].Threshold, started.OutputUnits[k].Threshold);
    EXPECT_EQ(state.Random.Position(), started.Random.Position());
    EXPECT_EQ(state.Start, started.Start);
}

TEST(Seeds, NothingToRedrawBeforeANetworkStarted)
{
    NetworkState state = Problem();
    fixtures::Scramble(state, 5, 1.0);
    const Array2D<double> weights = state.InputHiddenWeights;
    EXPECT_FALSE(RedrawStartingValues(state));
    EXPECT_TRUE(state.InputHiddenWeights == weights);
}

}   // namespace
}   // namespace tolvane
