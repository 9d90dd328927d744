// Unit types, random starting values, the pattern order, and repeatable
// training from a pinned seed.

#include "NetworkBuilder.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <set>
#include <vector>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;

TEST(UnitTypes, NetworkTypeGivesLayerKeys)
{
    struct Row {
        const char* Network;
        const char* Output;
        const char* Hidden;
    };
    for (const Row& row :
         {Row{"IntDev", "IntDev", "IntDev"}, Row{"Value", "Value", "Value"},
          Row{"Hybrid1", "Value", "IntDev"}, Row{"Hybrid2", "IntDev", "Value"}, Row{"Other", "", ""}}) {
        const LayerKeys keys = UnitTypesOfNetwork(row.Network);
        EXPECT_EQ(keys.Output, row.Output) << row.Network;
        EXPECT_EQ(keys.Hidden, row.Hidden) << row.Network;
    }
}

TEST(UnitTypes, SetLayerUnitTypeBySelector)
{
    NetworkState state = MakeNetwork(1, 2, 2, {{0}}, {{0, 0}}, "Other");
    SetLayerUnitType(state, "Value", "Hid");   // not a selector of this operation
    SetLayerUnitType(state, "Value", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(state.OutputUnits[n].UnitType, UnitKind::Value);
        EXPECT_EQ(state.HiddenUnits[n].UnitType, UnitKind::IntDev);
    }
    EXPECT_EQ(state.InputUnits[1].UnitType, UnitKind::None);
    EXPECT_EQ(UnitTypeKey(state.OutputUnits[1].UnitType), "Value");
    EXPECT_EQ(UnitTypeKey(UnitKind::None), "");
}

struct SignCase {
    const char* Rule;
    double Upper, Lower;
    double Least, Most;   // every value lies in [Least, Most]
    bool BothSigns;       // and both signs occur
};

void PrintTo(const SignCase& c, std::ostream* os)
{
    *os << c.Rule << " from " << c.Lower << " to " << c.Upper;
}

class RandomStartRange : public ::testing::TestWithParam<SignCase> {};

TEST_P(RandomStartRange, ValuesFollowRangeAndSignRule)
{
    const SignCase& c = GetParam();
    NetworkState state;
    state.Random.PinSeed(3);
    bool negative = false, positive = false;
    for (int n = 0; n < 4000; ++n) {
        const double v = RandomStart(state, c.Upper, c.Lower, c.Rule);
        ASSERT_GE(v, c.Least) << c.Rule;
        ASSERT_LE(v, c.Most) << c.Rule;
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    EXPECT_EQ(negative && positive, c.BothSigns) << c.Rule;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, RandomStartRange,
    ::testing::Values(SignCase{"Both", 0.1, 0, -0.1, 0.1, true}, SignCase{"Neg", 0.1, 0, -0.1, 0, false},
                      SignCase{"Pos", 0.5, -1, 0, 1, false},      // negative part folds over
                      SignCase{"None", 0.5, -1, -1, 0.5, true},   // any other rule: unchanged
                      SignCase{"None", 0, 0.5, 0, 0.5, false},    // reversed range still between the ends
                      SignCase{"Pos", 0.25, 0.25, 0.25, 0.25, false},
                      SignCase{"Neg", 0.25, 0.25, -0.25, -0.25, false}),
    [](const auto& info) { return std::string(info.param.Rule) + "_" + std::to_string(info.index); });

TEST(RandomStart, BothNegatesJustUnderHalf)
{
    NetworkState state;
    state.Random.PinSeed(9);
    int negated = 0;
    const int draws = 200000;
    for (int n = 0; n < draws; ++n) negated += RandomStart(state, 1, 1, "Both") < 0;
    // Probability 0.4995; five standard deviations is about 0.0056.
    EXPECT_NEAR(negated / double(draws), 0.4995, 0.0056);
}

// The formulas of RandomStart replayed on the generator's own sequence.
TEST(RandomStart, UsesOneDrawForValueAndTwoForSign)
{
    NetworkState state, copy;
    state.Random.PinSeed(21);
    copy.Random.PinSeed(21);
    for (int n = 0; n < 100; ++n) {
        const double r = copy.Random.Next();
        const double r1 = copy.Random.Next();
        const double r2 = copy.Random.Next();
        double expected = (0.3 - 0.1) * r + 0.1;
        if (std::floor(r1 * 1000 + 1) > std::floor(r2 * 1000 + 1)) expected = -expected;
        ASSERT_EQ(RandomStart(state, 0.3, 0.1, "Both"), expected);
    }
}

TEST(RandomGenerator, StaysBelowOne)
{
    RandomGenerator generator;
    generator.PinSeed(1);
    float highest = 0;
    for (int n = 0; n < 1 << 20; ++n) highest = std::max(highest, generator.Next());
    EXPECT_LT(highest, 1.0f);
    EXPECT_GT(highest, 0.999f);
}

// The documented rule, worked out by an independent implementation of
// SplitMix64 (Python's integers): the 24-bit numerators of the first draws.
TEST(RandomGenerator, FollowsTheDocumentedStreams)
{
    struct Row {
        Seed RunSeed;
        std::uint64_t Stream;
        std::array<std::uint32_t, 3> Numerators;
    };
    for (const Row& row :
         {Row{0, 0, {5671579, 4515256, 4556131}}, Row{12345, 0, {828298, 6603522, 9117805}},
          Row{12345, 2, {15006786, 14399131, 6559383}}, Row{4294967295u, 7, {4578750, 9360043, 8187073}}}) {
        RandomGenerator generator;
        generator.MoveTo({row.RunSeed, row.Stream, 0});
        for (std::uint32_t numerator : row.Numerators)
            EXPECT_EQ(generator.Next(), static_cast<float>(numerator) * 0x1p-24f)
                << row.RunSeed << "/" << row.Stream;
        EXPECT_EQ(generator.Position(), (RandomPosition{row.RunSeed, row.Stream, 3}));
    }
}

// Any position is taken up again exactly, however far into its stream.
TEST(RandomGenerator, MovesToAPosition)
{
    RandomGenerator walked;
    walked.StartRun(77);
    walked.NextStream();
    walked.NextStream();
    for (int n = 0; n < 1000; ++n) walked.Next();
    RandomGenerator jumped;
    jumped.MoveTo(walked.Position());
    EXPECT_EQ(jumped.Position(), (RandomPosition{77, 2, 1000}));
    for (int n = 0; n < 100; ++n) ASSERT_EQ(jumped.Next(), walked.Next());
}

TEST(RandomGenerator, ExplicitSeedWinsOverThePinnedOne)
{
    RandomGenerator generator;
    generator.PinSeed(5);
    EXPECT_EQ(generator.RunSeed(), 5u);
    generator.StartRun(6);
    EXPECT_EQ(generator.RunSeed(), 6u);
    generator.StartRun();
    EXPECT_EQ(generator.RunSeed(), 5u);
}

TEST(RandomizeWeights, DrawsEveryConnectionOfItsRange)
{
    NetworkState state = MakeNetwork(3, 4, 2, {{0, 0, 0}}, {{0, 0}});
    state.MinStartWeight = 0.2;
    state.MaxStartWeight = 0.3;
    state.WeightSign = "Pos";
    RandomizeWeights(state);
    RandomizeThresholds(state);
    for (const Array2D<double>* w : {&state.InputHiddenWeights, &state.HiddenOutputWeights})
        for (int s = 1; s <= w->LastRow(); ++s)
            for (int r = 1; r <= w->LastColumn(); ++r) {
                EXPECT_GE((*w)(s, r), 0.2);
                EXPECT_LT((*w)(s, r), 0.3);
            }
    // Direct connections clear: the direct array is neither dimensioned nor drawn.
    EXPECT_EQ(state.InputOutputWeights.LastRow(), 0);
    // The default threshold range 0 to 0 starts every threshold at 0.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(state.HiddenUnits[n].Threshold, 0.0);
    EXPECT_EQ(state.OutputUnits[2].Threshold, 0.0);
}

TEST(RandomizeWeights, ClockSeedsDifferBetweenNetworks)
{
    NetworkState a = MakeNetwork(8, 8, 8, {{0, 0, 0, 0, 0, 0, 0, 0}}, {{0, 0, 0, 0, 0, 0, 0, 0}});
    NetworkState b = a;
    RandomizeWeights(a);
    RandomizeWeights(b);
    EXPECT_FALSE(a.InputHiddenWeights == b.InputHiddenWeights);
}

NetworkState PatternsOnly(int patterns)
{
    std::vector<std::vector<double>> inputs(patterns, {0.0}), targets(patterns, {0.0});
    return MakeNetwork(1, 0, 1, inputs, targets);
}

TEST(SetPatternOrder, FileOrderWhenNotShuffled)
{
    NetworkState state = PatternsOnly(5);
    state.RandomizeOrder = false;
    SetPatternOrder(state);
    EXPECT_EQ(state.PatternOrder, (std::vector<std::int16_t>{0, 1, 2, 3, 4, 5}));
}

TEST(SetPatternOrder, EveryEpochDrawsAFreshPermutation)
{
    NetworkState state = PatternsOnly(8);
    std::set<std::vector<std::int16_t>> seen;
    for (int epoch = 0; epoch < 200; ++epoch) {
        SetPatternOrder(state);
        std::vector<std::int16_t> order(state.PatternOrder.begin() + 1, state.PatternOrder.end());
        std::vector<std::int16_t> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<std::int16_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        seen.insert(order);
    }
    // 8! = 40,320 orders: 200 draws repeat one only rarely.
    EXPECT_GT(seen.size(), 190u);
}

TEST(SetPatternOrder, SinglePatternDrawsNothing)
{
    NetworkState state = PatternsOnly(1);
    state.Random.PinSeed(4);
    SetPatternOrder(state);
    EXPECT_EQ(state.PatternOrder[1], 1);
    EXPECT_EQ(state.Random.Position(), (RandomPosition{4, 1, 0}));
}

// The exchange rule m = floor(r * (N - j + 1) + j) replayed on the epoch's
// own stream: stream 1 of the seed for the first epoch.
TEST(SetPatternOrder, ExchangesByTheRule)
{
    NetworkState state = PatternsOnly(6);
    state.Random.PinSeed(17);
    RandomGenerator copy;
    copy.MoveTo({17, 1, 0});
    SetPatternOrder(state);
    std::vector<int> expected{0, 1, 2, 3, 4, 5, 6};
    for (int j = 1; j <= 5; ++j) {
        const int m = static_cast<int>(std::floor(copy.Next() * (6 - j + 1) + j));
        std::swap(expected[m], expected[j]);
    }
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(state.PatternOrder[i], expected[i]);
    EXPECT_EQ(state.Random.Position(), copy.Position());
}

// The order of an epoch depends on the seed and the epoch alone: draws made
// in between (the jittered density plot draws from the same generator) and
// the order of the epoch before leave it alone.
TEST(SetPatternOrder, EachEpochReseedsFromTheRunSeed)
{
    NetworkState plain = PatternsOnly(9);
    NetworkState disturbed = PatternsOnly(9);
    plain.Random.StartRun(2024);
    disturbed.Random.StartRun(2024);
    for (int epoch = 1; epoch <= 5; ++epoch) {
        for (int n = 0; n < epoch; ++n) disturbed.Random.Next();
        disturbed.RandomizeOrder = epoch % 2 == 0;
        SetPatternOrder(plain);
        SetPatternOrder(disturbed);
        if (disturbed.RandomizeOrder) { EXPECT_EQ(plain.PatternOrder, disturbed.PatternOrder) << epoch; }
    }
    EXPECT_EQ(plain.Random.Position().Stream, 5u);
    EXPECT_EQ(disturbed.Random.Position().Stream, 5u);
}

NetworkState TrainedXor(unsigned seed, const std::string& networkType)
{
    NetworkState state =
        MakeNetwork(2, 2, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0}, {1}, {1}, {0}}, networkType, true);
    state.Random.PinSeed(seed);
    state.MinStartBias = -0.5;
    state.MaxStartBias = 0.5;
    RandomizeWeights(state);
    RandomizeThresholds(state);
    for (int epoch = 0; epoch < 300; ++epoch) {
        EXPECT_FALSE(TrainEpoch(state));
        EXPECT_FALSE(MeasureNetwork(state));
    }
    return state;
}

class Repeatable : public ::testing::TestWithParam<std::string> {};

TEST_P(Repeatable, SameSeedTrainsIdenticalNetworks)
{
    const NetworkState a = TrainedXor(1234, GetParam());
    const NetworkState b = TrainedXor(1234, GetParam());
    EXPECT_TRUE(a.InputHiddenWeights == b.InputHiddenWeights);
    EXPECT_TRUE(a.HiddenOutputWeights == b.HiddenOutputWeights);
    EXPECT_TRUE(a.InputOutputWeights == b.InputOutputWeights);
    EXPECT_TRUE(a.HiddenUnits == b.HiddenUnits);
    EXPECT_TRUE(a.OutputUnits == b.OutputUnits);
    EXPECT_EQ(a.TotalSSE, b.TotalSSE);
    const NetworkState c = TrainedXor(99, GetParam());
    EXPECT_FALSE(a.InputHiddenWeights == c.InputHiddenWeights);
}

INSTANTIATE_TEST_SUITE_P(NetworkTypes, Repeatable, ::testing::Values("IntDev", "Value", "Hybrid1", "Hybrid2"),
                         [](const auto& info) { return info.param; });

// The starting values replayed from the same pinned sequence by the rules
// worked by hand: weights first (input-to-hidden, hidden-to-output, then the
// direct ones, each sending unit by sending unit), with the weight range and
// sign rule; then thresholds (output units, then hidden units) with the bias
// range and sign rule. Each value takes one draw r for (upper - lower) r +
// lower; "Both" then takes two more, r1 and r2, and turns the value negative
// only when floor(1000 r1 + 1) > floor(1000 r2 + 1), so a tie keeps it.
struct Replay {
    RandomGenerator Source;
    int Ties = 0;

    double Next(double upper, double lower, const std::string& rule)
    {
        double v = (upper - lower) * static_cast<double>(Source.Next()) + lower;
        if (rule == "Both") {
            const double a = std::floor(static_cast<double>(Source.Next()) * 1000 + 1);
            const double b = std::floor(static_cast<double>(Source.Next()) * 1000 + 1);
            if (a == b) ++Ties;
            return a > b ? -v : v;
        }
        if (rule == "Neg") return v > 0 ? -v : v;
        if (rule == "Pos") return v < 0 ? -v : v;
        return v;
    }
};

TEST(RandomStarts, ReplayTheRulesDrawByDraw)
{
    NetworkState state = MakeNetwork(3, 4, 2, {{0, 0, 0}}, {{0, 0}}, "IntDev", true);
    state.MinStartWeight = 0.25;
    state.MaxStartWeight = 0.75;
    state.WeightSign = "Both";
    state.MinStartBias = -2;
    state.MaxStartBias = -1;
    state.BiasSign = "Pos";
    state.Random.PinSeed(42);
    Replay replay;
    replay.Source.PinSeed(42);

    RandomizeWeights(state);
    RandomizeThresholds(state);
    for (const Array2D<double>* weights :
         {&state.InputHiddenWeights, &state.HiddenOutputWeights, &state.InputOutputWeights})
        for (int s = 1; s <= weights->LastRow(); ++s)
            for (int r = 1; r <= weights->LastColumn(); ++r)
                ASSERT_EQ((*weights)(s, r), replay.Next(0.75, 0.25, "Both")) << s << "," << r;
    for (const Layer* layer : {&state.OutputUnits, &state.HiddenUnits})
        for (std::size_t n = 1; n < layer->size(); ++n)
            ASSERT_EQ((*layer)[n].Threshold, replay.Next(-1, -2, "Pos")) << n;
    EXPECT_EQ(state.Random.Next(), replay.Source.Next());   // no draw more, none fewer
}

// Thousands of "Both" draws meet the tie of the two whole numbers a few times.
TEST(RandomStarts, BothKeepsTheSignOnATie)
{
    NetworkState state;
    state.Random.PinSeed(9);
    Replay replay;
    replay.Source.PinSeed(9);
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(RandomStart(state, 1, 0.5, "Both"), replay.Next(1, 0.5, "Both"));
    EXPECT_GT(replay.Ties, 0);
}

}   // namespace
}   // namespace tolvane
