// One learning step checked against values worked out independently, the
// row-wise step checked bit for bit against the unit-by-unit procedures, and
// the edge cases of the learning rules.

#include "KernelDispatch.h"
#include "NetworkBuilder.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;
using fixtures::Scramble;
using fixtures::SetWeights;

// A 2-2-2 network with direct connections, presented with inputs (1, 0.5) and
// desired outputs (1, 0), learning rate 0.5.
NetworkState SmallNetwork(const std::string& networkType)
{
    NetworkState state = MakeNetwork(2, 2, 2, {{1.0, 0.5}}, {{1.0, 0.0}}, networkType, true);
    SetWeights(state.InputHiddenWeights, {0.3, -0.2, 0.1, 0.4});
    SetWeights(state.HiddenOutputWeights, {0.5, -0.3, 0.2, 0.6});
    SetWeights(state.InputOutputWeights, {0.05, -0.1, 0.15, 0.02});
    state.HiddenUnits[1].Threshold = 0.1;
    state.HiddenUnits[2].Threshold = -0.2;
    state.OutputUnits[1].Threshold = 0.05;
    state.OutputUnits[2].Threshold = 0.3;
    state.LearningRate = 0.5;
    return state;
}

struct StepCase {
    std::string NetworkType;
    std::array<double, 4> InputHidden;   // (1,1) (1,2) (2,1) (2,2)
    std::array<double, 4> HiddenOutput;
    std::array<double, 4> InputOutput;
    std::array<double, 2> HiddenThresholds;
    std::array<double, 2> OutputThresholds;
    std::array<double, 2> OutputErrors;   // t - a, or the delta of a Value unit
    std::array<double, 2> HiddenErrors;
};

// Expected values from tests/reference/train_step.py, an independent Python
// implementation of the same rules in their written order.
const StepCase StepCases[] = {
    {"IntDev",
     {0.3459406988500386, -0.23057940752795977, 0.12297034942501932, 0.38471029623602016},
     {0.5254412352492492, -0.3428383784923453, 0.2187553935922496, 0.5684193537929176},
     {0.09166328305620283, -0.17015333458889334, 0.1708316415281014, -0.015076667294446667},
     {0.14594069885003863, -0.23057940752795977},
     {0.09166328305620283, 0.22984666541110665},
     {0.361155418037879, -0.5736864370643632},
     {0.3864476768169793, -0.24708977821503697}},
    {"Value",
     {-0.014098254903497531, -0.4387405829592511, -0.057049127451748755, 0.2806297085203745},
     {-0.09445649012399404, -0.5578123170640852, -0.4379968594332682, 0.3233044783886676},
     {-0.6734251367347253, -0.41374526785817356, -0.21171256836736266, -0.1368726339290868},
     {0.4140982549034975, 0.03874058295925109},
     {0.7734251367347253, 0.6137452678581736},
     {-1.4468502734694506, -0.6274905357163472},
     {0.48668634823058493, 0.4308453755061854}},
    {"Hybrid1",
     {0.36082650415927436, -0.23675029389227292, 0.1304132520796372, 0.38162485305386357},
     {0.13081401980921176, -0.626462122271009, -0.07216557291269937, 0.3593306482107799},
     {-0.5545893543445131, -0.6346235618691936, -0.15229467717225656, -0.2473117809345968},
     {0.16082650415927435, -0.23675029389227292},
     {0.6545893543445132, 0.8346235618691935},
     {-1.2091787086890262, -1.0692471237383872},
     {0.5116652948179987, -0.2969521878040451}},
    {"Hybrid2",
     {0.04727607821552343, -0.05641516211354322, -0.026361960892238273, 0.47179241894322843},
     {0.5283575194490604, -0.36004119628268366, 0.23043453751517567, 0.5355611465239809},
     {0.08450974583625985, -0.17306726623752905, 0.1672548729181299, -0.016533633118764515},
     {0.35272392178447654, -0.3435848378864568},
     {0.08450974583625985, 0.22693273376247097},
     {0.3181591042007784, -0.6207256416490707},
     {0.39158855766832623, -0.25912169028566107}},
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.NetworkType; }

class OneStep : public ::testing::TestWithParam<StepCase> {};

// The reference computes e^x with the C library, the engine with its own
// exponential; both are within an ulp, and the step's sums of terms near 1
// can cancel to small values, so agreement is checked to 1e-13 absolute, far
// tighter than any slip in the rules would give.
constexpr double Agreement = 1e-13;

void ExpectMatrix(const Array2D<double>& actual, const std::array<double, 4>& expected, const char* what)
{
    EXPECT_NEAR(actual(1, 1), expected[0], Agreement) << what << "(1,1)";
    EXPECT_NEAR(actual(1, 2), expected[1], Agreement) << what << "(1,2)";
    EXPECT_NEAR(actual(2, 1), expected[2], Agreement) << what << "(2,1)";
    EXPECT_NEAR(actual(2, 2), expected[3], Agreement) << what << "(2,2)";
}

TEST_P(OneStep, MatchesIndependentCalculation)
{
    const StepCase& c = GetParam();
    NetworkState state = SmallNetwork(c.NetworkType);
    ASSERT_FALSE(PresentPattern(state, 1));
    ASSERT_FALSE(TrainPattern(state));

    ExpectMatrix(state.InputHiddenWeights, c.InputHidden, "InputHiddenWeights");
    ExpectMatrix(state.HiddenOutputWeights, c.HiddenOutput, "HiddenOutputWeights");
    ExpectMatrix(state.InputOutputWeights, c.InputOutput, "InputOutputWeights");
    for (int n = 1; n <= 2; ++n) {
        EXPECT_NEAR(state.HiddenUnits[n].Threshold, c.HiddenThresholds[n - 1], Agreement) << "hidden " << n;
        EXPECT_NEAR(state.OutputUnits[n].Threshold, c.OutputThresholds[n - 1], Agreement) << "output " << n;
        EXPECT_NEAR(state.OutputUnits[n].ErrorTerm, c.OutputErrors[n - 1], Agreement) << "output " << n;
        EXPECT_NEAR(state.HiddenUnits[n].ErrorTerm, c.HiddenErrors[n - 1], Agreement) << "hidden " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(NetworkTypes, OneStep, ::testing::ValuesIn(StepCases),
                         [](const auto& info) { return info.param.NetworkType; });

// The unit-by-unit procedures, in the order TrainPattern documents.
MaybeFault TrainUnitByUnit(NetworkState& state)
{
    for (int k = 1; k <= state.NumOutputs; ++k)
        if (auto fault = TrainOutputUnit(state, k)) return fault;
    ClearHiddenErrors(state);
    if (auto fault = BackpropagateErrors(state)) return fault;
    for (int j = 1; j <= state.NumHidden; ++j)
        if (auto fault = TrainHiddenUnit(state, j)) return fault;
    return {};
}

void ExpectIdentical(const NetworkState& a, const NetworkState& b)
{
    EXPECT_TRUE(a.InputHiddenWeights == b.InputHiddenWeights);
    EXPECT_TRUE(a.HiddenOutputWeights == b.HiddenOutputWeights);
    EXPECT_TRUE(a.InputOutputWeights == b.InputOutputWeights);
    EXPECT_TRUE(a.HiddenUnits == b.HiddenUnits);
    EXPECT_TRUE(a.OutputUnits == b.OutputUnits);
    EXPECT_TRUE(a.InputUnits == b.InputUnits);
}

struct Shape {
    int Inputs, Hidden, Outputs;
    bool Direct, Frozen;
};

void PrintTo(const Shape& s, std::ostream* os)
{
    *os << s.Inputs << "-" << s.Hidden << "-" << s.Outputs << (s.Direct ? " direct" : "")
        << (s.Frozen ? " frozen" : "");
}

// A case whose third parameter names a kernel level runs with that level's
// kernels, and is skipped where the processor cannot run them; the suites
// below run every case with every kernel set this processor can run.
template <typename... Parameters>
class AtKernelLevel : public ::testing::TestWithParam<std::tuple<Parameters...>> {
protected:
    void SetUp() override
    {
        if (!ForceKernelLevel(std::get<2>(this->GetParam())))
            GTEST_SKIP() << "this processor cannot run these kernels";
    }
    void TearDown() override { ForceKernelLevel(RunnableKernelSets().front()->Level); }
};

class WholeStep : public AtKernelLevel<std::string, Shape, std::string> {};

std::vector<std::string> KernelLevels()
{
    std::vector<std::string> levels;
    for (const KernelSet* kernels : RunnableKernelSets()) levels.emplace_back(kernels->Level);
    return levels;
}

std::string LevelName(std::string level)
{
    std::replace(level.begin(), level.end(), '-', '_');
    return level;
}

// TrainPattern works a whole weight array at a time; every weight and
// threshold must still come out exactly as the unit-by-unit rules give it.
TEST_P(WholeStep, IsBitIdenticalToUnitByUnitRules)
{
    const auto& [networkType, shape, level] = GetParam();
    std::vector<std::vector<double>> inputs(3), targets(3);
    std::mt19937 generator(11);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < shape.Inputs; ++i) inputs[p].push_back(unit(generator));
        for (int k = 0; k < shape.Outputs; ++k) targets[p].push_back(unit(generator) < 0.5 ? 0.0 : 1.0);
    }
    NetworkState rows =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(rows, 5, 1.5);
    rows.FreezeThresholds = shape.Frozen;
    rows.LearningRate = 0.7;
    NetworkState units = rows;

    for (int epoch = 0; epoch < 5; ++epoch)
        for (int p = 1; p <= 3; ++p) {
            ASSERT_FALSE(PresentPattern(rows, p));
            ASSERT_FALSE(TrainPattern(rows));
            ASSERT_FALSE(PresentPatternUnitByUnit(units, p));
            ASSERT_FALSE(TrainUnitByUnit(units));
        }
    ExpectIdentical(rows, units);
}

// PresentPattern takes a fast path (one block of registers, rows, or sums
// made ahead while the last step learned); every unit must come out exactly
// as the rules' own loops leave it, in file order and out of it.
TEST_P(WholeStep, PresentationIsBitIdenticalToUnitByUnitRules)
{
    const auto& [networkType, shape, level] = GetParam();
    std::vector<std::vector<double>> inputs(4), targets(4);
    std::mt19937 generator(17);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < 4; ++p) {
        for (int i = 0; i < shape.Inputs; ++i) inputs[p].push_back(unit(generator));
        for (int k = 0; k < shape.Outputs; ++k) targets[p].push_back(unit(generator) < 0.5 ? 0.0 : 1.0);
    }
    NetworkState fast =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(fast, 3, 1.5);
    fast.FreezeThresholds = shape.Frozen;
    NetworkState plain = fast;

    for (int p : {1, 2, 3, 4, 1, 3, 2, 4, 4, 1}) {
        SCOPED_TRACE(p);
        ASSERT_FALSE(PresentPattern(fast, p));
        ASSERT_FALSE(PresentPatternUnitByUnit(plain, p));
        ExpectIdentical(fast, plain);
        ASSERT_FALSE(TrainPattern(fast));
        ASSERT_FALSE(TrainPatternUnitByUnit(plain));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, WholeStep,
    ::testing::Combine(::testing::Values("IntDev", "Value", "Hybrid1", "Hybrid2"),
                       ::testing::Values(Shape{3, 5, 2, false, false}, Shape{7, 4, 9, true, false},
                                         Shape{5, 0, 3, true, false}, Shape{4, 6, 1, true, true},
                                         Shape{8, 8, 8, true, false}, Shape{17, 11, 13, false, false},
                                         Shape{9, 40, 35, true, false}, Shape{6, 19, 21, false, true},
                                         Shape{9, 23, 17, true, true}, Shape{3, 9, 3, true, true},
                                         Shape{2, 3, 2, false, true}, Shape{6, 3, 7, true, true}),
                       ::testing::ValuesIn(KernelLevels())),
    [](const auto& info) {
        const Shape& s = std::get<1>(info.param);
        return std::get<0>(info.param) + "_" + std::to_string(s.Inputs) + "_" + std::to_string(s.Hidden) + "_"
            + std::to_string(s.Outputs) + (s.Direct ? "_direct" : "") + (s.Frozen ? "_frozen" : "") + "_"
            + LevelName(std::get<2>(info.param));
    });

// TrainEpoch shares one sweep over the weights between learning a pattern and
// presenting the next; it must leave exactly what the plain loop leaves.
TEST_P(WholeStep, EpochIsBitIdenticalToPlainLoop)
{
    const auto& [networkType, shape, level] = GetParam();
    std::vector<std::vector<double>> inputs(7), targets(7);
    std::mt19937 generator(23);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < 7; ++p) {
        for (int i = 0; i < shape.Inputs; ++i) inputs[p].push_back(unit(generator));
        for (int k = 0; k < shape.Outputs; ++k) targets[p].push_back(unit(generator) < 0.5 ? 0.0 : 1.0);
    }
    NetworkState epoch =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(epoch, 8, 1.0);
    epoch.FreezeThresholds = shape.Frozen;
    epoch.Random.PinSeed(77);
    NetworkState loop = epoch;

    for (int n = 0; n < 4; ++n) {
        ASSERT_FALSE(TrainEpoch(epoch));
        SetPatternOrder(loop);
        for (int slot = 1; slot <= loop.NumPatterns; ++slot) {
            ASSERT_FALSE(PresentPatternUnitByUnit(loop, loop.PatternOrder[slot]));
            ASSERT_FALSE(TrainPatternUnitByUnit(loop));
        }
    }
    ExpectIdentical(epoch, loop);
}

// MeasureNetwork presents several patterns at once; totals and the units it
// leaves behind must be those of presenting them one by one.
TEST_P(WholeStep, MeasurementIsBitIdenticalToOneByOne)
{
    const auto& [networkType, shape, level] = GetParam();
    std::vector<std::vector<double>> inputs(11), targets(11);
    std::mt19937 generator(31);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < 11; ++p) {
        for (int i = 0; i < shape.Inputs; ++i) inputs[p].push_back(unit(generator));
        for (int k = 0; k < shape.Outputs; ++k) targets[p].push_back(unit(generator) < 0.5 ? 0.0 : 1.0);
    }
    NetworkState together =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(together, 9, 1.0);
    together.HitCriterion = 0.2;
    NetworkState alone = together;

    ASSERT_FALSE(MeasureNetwork(together));
    int hits = 0;
    double sse = 0;
    for (int p = 1; p <= alone.NumPatterns; ++p) {
        ASSERT_FALSE(PresentPatternUnitByUnit(alone, p));
        hits += PatternHits(alone);
        sse += PatternSSE(alone);
    }
    EXPECT_EQ(together.HitCount, hits);
    EXPECT_EQ(together.TotalSSE, sse);
    EXPECT_TRUE(together.HiddenUnits == alone.HiddenUnits);
    EXPECT_TRUE(together.OutputUnits == alone.OutputUnits);
}

// TrainPattern learns from the units as they stand: values written into them
// after the presentation count, as they do for the unit-by-unit procedures.
TEST_P(WholeStep, LearnsFromTheUnitsAsTheyStand)
{
    const auto& [networkType, shape, level] = GetParam();
    std::vector<std::vector<double>> inputs(1), targets(1);
    for (int i = 0; i < shape.Inputs; ++i) inputs[0].push_back(0.125 * (i + 1));
    for (int k = 0; k < shape.Outputs; ++k) targets[0].push_back(k % 2);
    NetworkState changed =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(changed, 13, 1.0);
    changed.FreezeThresholds = shape.Frozen;
    ASSERT_FALSE(PresentPattern(changed, 1));
    changed.InputUnits[shape.Inputs].Activity = -0.75;
    if (shape.Hidden > 0) {
        changed.HiddenUnits[1].Activity = 0.625;
        changed.HiddenUnits[shape.Hidden].NetInput += 0.25;
        changed.HiddenUnits[shape.Hidden].Threshold -= 0.125;
    }
    changed.OutputUnits[1].ErrorTerm = -0.5;
    changed.OutputUnits[shape.Outputs].Target = 0.5;
    changed.OutputUnits[shape.Outputs].NetInput -= 0.375;
    NetworkState units = changed;

    ASSERT_FALSE(TrainPattern(changed));
    ASSERT_FALSE(TrainUnitByUnit(units));
    ExpectIdentical(changed, units);
}

// A step that overflows stops where the rules stop and leaves what they leave,
// in a network of one block per layer (which starts the step afresh by the
// rules) and in one that learns by rows (the fault comes before the weights
// into the hidden units change).
class OverflowingStep : public ::testing::TestWithParam<std::tuple<std::string, Shape>> {};

TEST_P(OverflowingStep, LeavesWhatTheRulesLeave)
{
    const auto& [networkType, shape] = GetParam();
    std::vector<std::vector<double>> inputs(1), targets(1);
    for (int i = 0; i < shape.Inputs; ++i) inputs[0].push_back(0.9 - 0.05 * i);
    for (int k = 0; k < shape.Outputs; ++k) targets[0].push_back((k + 1) % 2);
    NetworkState stepped =
        MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, networkType, shape.Direct);
    Scramble(stepped, 5, 1.5);
    stepped.LearningRate = 1e300;
    ASSERT_FALSE(PresentPattern(stepped, 1));
    NetworkState rules = stepped;

    const MaybeFault expected = TrainUnitByUnit(rules);
    ASSERT_TRUE(expected);
    EXPECT_EQ(TrainPattern(stepped), expected);
    ExpectIdentical(stepped, rules);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OverflowingStep,
                         ::testing::Combine(::testing::Values("IntDev", "Value", "Hybrid1", "Hybrid2"),
                                            ::testing::Values(Shape{3, 4, 2, true, false},
                                                              Shape{9, 11, 10, true, false})),
                         [](const auto& info) {
                             const Shape& s = std::get<1>(info.param);
                             return std::get<0>(info.param) + "_" + std::to_string(s.Inputs) + "_"
                                 + std::to_string(s.Hidden) + "_" + std::to_string(s.Outputs);
                         });

// TrainEpoch sums the next pattern's hidden net inputs while it changes the
// weights into the hidden units, and looks for an overflow among the new
// weights through those sums. Both ways a value can leave the double range
// there must be found and named as the plain loop of presentations and
// unit-by-unit steps names them, at every kernel level:
// - a new weight overflows (pattern 1 carries an input of 1e300 into a large
//   gain): "TrainHiddenUnit";
// - every new weight is finite, but the next pattern's sum is not (the weight
//   from input 1 grows to about 1e23 on pattern 1, and pattern 2 carries 1e300
//   on that input): "PresentPattern" of pattern 2.
struct EpochFaultCase {
    std::string Name;
    double FirstInput;    // input 1 of pattern 1
    double SecondInput;   // input 1 of pattern 2
    std::string_view Operation;
    int Pattern;
};

void PrintTo(const EpochFaultCase& c, std::ostream* os) { *os << c.Name; }

class EpochFault : public AtKernelLevel<EpochFaultCase, std::string, std::string> {};

TEST_P(EpochFault, IsNamedAsThePlainLoopNamesIt)
{
    const auto& [c, networkType, level] = GetParam();
    // Wide enough to learn by rows at every level.
    constexpr int Inputs = 9, Hidden = 40, Outputs = 35;
    std::vector<std::vector<double>> inputs(2), targets(2);
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < Inputs; ++i) inputs[p].push_back(0.1 * ((i + p) % 7));
        for (int k = 0; k < Outputs; ++k) targets[p].push_back((k + p) % 2);
    }
    inputs[0][0] = c.FirstInput;
    inputs[1][0] = c.SecondInput;
    NetworkState epoch = MakeNetwork(Inputs, Hidden, Outputs, inputs, targets, networkType, false);
    Scramble(epoch, 3, 0.5);
    for (int j = 1; j <= Hidden; ++j) epoch.InputHiddenWeights(1, j) = 1e-300;
    epoch.LearningRate = 1e12;
    epoch.RandomizeOrder = false;
    NetworkState loop = epoch;

    MaybeFault expected;
    for (int p = 1; p <= 2 && !expected; ++p) {
        expected = PresentPattern(loop, p);
        if (!expected) expected = TrainUnitByUnit(loop);
        // A learning step does not know its pattern; the epoch names it.
        if (expected && expected->Pattern == 0) expected->Pattern = p;
    }
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->Operation, c.Operation);
    EXPECT_EQ(expected->Pattern, c.Pattern);
    const MaybeFault fault = TrainEpoch(epoch);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, *expected) << fault->Describe() << " / " << expected->Describe();
    // The weights into the output units have had their whole step either way.
    EXPECT_TRUE(epoch.HiddenOutputWeights == loop.HiddenOutputWeights);
    // A presentation that meets a fault does so after a whole learning step,
    // so the units and weights are those of the plain loop.
    if (c.Operation == "PresentPattern") ExpectIdentical(epoch, loop);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EpochFault,
    ::testing::Combine(::testing::Values(EpochFaultCase{"NewWeightOverflows", 1e300, 1.0, "TrainHiddenUnit",
                                                        1},
                                         EpochFaultCase{"NextSumOverflows", 1.0, 1e300, "PresentPattern", 2}),
                       ::testing::Values("IntDev", "Value"), ::testing::ValuesIn(KernelLevels())),
    [](const auto& info) {
        return std::get<0>(info.param).Name + "_" + std::get<1>(info.param) + "_"
            + LevelName(std::get<2>(info.param));
    });

// The output units' half of an epoch's learning step: when the hidden units'
// back-propagated sums leave the double range (every weight into the outputs
// near the top of the range, activities of the hidden units near 1e-300, so
// the presentation itself stays finite and the outputs learn nothing), the
// fault is the plain loop's "BackpropagateErrors" of the same unit and
// pattern.
class EpochOutputFault : public AtKernelLevel<int, int, std::string> {};

TEST_P(EpochOutputFault, IsNamedAsThePlainLoopNamesIt)
{
    const auto& [hidden, outputs, level] = GetParam();
    constexpr int Inputs = 5, Patterns = 3;
    std::vector<std::vector<double>> inputs(Patterns), targets(Patterns);
    for (int p = 0; p < Patterns; ++p) {
        for (int i = 0; i < Inputs; ++i) inputs[p].push_back(0.1 * ((i + p) % 4));
        for (int k = 0; k < outputs; ++k) targets[p].push_back(k % 3 == 0 ? 1.0 : 0.0);
    }
    NetworkState epoch = MakeNetwork(Inputs, hidden, outputs, inputs, targets, "IntDev", false);
    Scramble(epoch, 7, 0.5);
    for (int j = 1; j <= hidden; ++j) {
        epoch.HiddenUnits[j].Threshold = -690;
        for (int k = 1; k <= outputs; ++k) epoch.HiddenOutputWeights(j, k) = 1e308;
    }
    epoch.RandomizeOrder = false;
    NetworkState loop = epoch;

    MaybeFault expected = PresentPattern(loop, 1);
    ASSERT_FALSE(expected);
    expected = TrainUnitByUnit(loop);
    ASSERT_TRUE(expected);
    EXPECT_EQ(expected->Operation, "BackpropagateErrors");
    expected->Pattern = 1;
    const MaybeFault fault = TrainEpoch(epoch);
    ASSERT_TRUE(fault);
    EXPECT_EQ(*fault, *expected) << fault->Describe() << " / " << expected->Describe();
}

INSTANTIATE_TEST_SUITE_P(Shapes, EpochOutputFault,
                         ::testing::Combine(::testing::Values(12, 40), ::testing::Values(9, 35),
                                            ::testing::ValuesIn(KernelLevels())),
                         [](const auto& info) {
                             return std::to_string(std::get<0>(info.param)) + "_hidden_"
                                 + std::to_string(std::get<1>(info.param)) + "_outputs_"
                                 + LevelName(std::get<2>(info.param));
                         });

// An epoch that learns by rows hands a pattern to the rules' own loops when
// its presentation may have met a value out of range, and takes the epoch
// back after it. Here every presentation does: in hidden units 1, 3, 5 and 9,
// which share a lane at every vector width, the checks of the activation
// (e^-x of a logistic near 1e308, the exponent of a Gaussian near -1e308) add
// up past the double range while every value is finite. The epoch must still
// leave exactly what the plain loop leaves.
class EpochHandover : public AtKernelLevel<std::string, int, std::string> {};

TEST_P(EpochHandover, LeavesWhatThePlainLoopLeaves)
{
    const auto& [networkType, patterns, level] = GetParam();
    constexpr int Inputs = 6, Hidden = 12, Outputs = 9;
    std::vector<std::vector<double>> inputs(patterns), targets(patterns);
    std::mt19937 generator(41);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int p = 0; p < patterns; ++p) {
        for (int i = 0; i < Inputs; ++i) inputs[p].push_back(unit(generator));
        for (int k = 0; k < Outputs; ++k) targets[p].push_back(unit(generator) < 0.5 ? 0.0 : 1.0);
    }
    NetworkState epoch = MakeNetwork(Inputs, Hidden, Outputs, inputs, targets, networkType, false);
    Scramble(epoch, 17, 1.0);
    // A threshold far out and no weights in: x = theta + net = -709.7 for a
    // logistic, x = net - theta = 5.7e153 for a Gaussian (their gains are so
    // small that the weights barely move).
    const double farOut = networkType == "IntDev" ? -709.7 : -5.7e153;
    for (const int j : {1, 3, 5, 9}) {
        epoch.HiddenUnits[j].Threshold = farOut;
        for (int i = 1; i <= Inputs; ++i) epoch.InputHiddenWeights(i, j) = 0;
    }
    epoch.Random.PinSeed(5);
    NetworkState loop = epoch;

    for (int n = 0; n < 3; ++n) {
        if (MaybeFault f = TrainEpoch(epoch)) FAIL() << f->Describe();
        SetPatternOrder(loop);
        for (int slot = 1; slot <= loop.NumPatterns; ++slot) {
            ASSERT_FALSE(PresentPatternUnitByUnit(loop, loop.PatternOrder[slot]));
            ASSERT_FALSE(TrainPatternUnitByUnit(loop));
        }
    }
    ExpectIdentical(epoch, loop);
}

INSTANTIATE_TEST_SUITE_P(Cases, EpochHandover,
                         ::testing::Combine(::testing::Values("IntDev", "Value"), ::testing::Values(1, 6),
                                            ::testing::ValuesIn(KernelLevels())),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param))
                                 + "_patterns_" + LevelName(std::get<2>(info.param));
                         });

// A learning step that follows presentations in file order sums the next
// pattern's hidden net inputs ahead. Whatever happens before that pattern is
// presented, the presentation must be the one the current weights and
// patterns give: here it is compared with a copy of the state, made just
// before the presentation, which has nothing summed ahead to use.
struct AheadCase {
    std::string Name;
    void (*Change)(NetworkState&);
    int Presented;   // the pattern presented after the change
};

void PrintTo(const AheadCase& c, std::ostream* os) { *os << c.Name; }

// A copy of the input-to-hidden weights with one weight changed.
Array2D<double> OtherWeights(const NetworkState& state)
{
    Array2D<double> other = state.InputHiddenWeights;
    other(2, 3) += 0.375;
    return other;
}

const AheadCase AheadCases[] = {
    {"NothingChanges", [](NetworkState&) {}, 2},
    {"AnotherPatternComes", [](NetworkState&) {}, 3},
    {"TheFirstPatternComesAgain", [](NetworkState&) {}, 1},
    {"AWeightIsWritten", [](NetworkState& s) { s.InputHiddenWeights(1, 2) -= 0.25; }, 2},
    {"AnInputOfTheNextPatternIsWritten", [](NetworkState& s) { s.InputPatterns(2, 3) = 0.875; }, 2},
    {"TheWeightsAreAssigned", [](NetworkState& s) { s.InputHiddenWeights = OtherWeights(s); }, 2},
    {"TheWeightsAreSwapped",
     [](NetworkState& s) {
         Array2D<double> other = OtherWeights(s);
         std::swap(s.InputHiddenWeights, other);
     },
     2},
    {"ANewTrainingSetComes",
     [](NetworkState& s) {
         TrainingSet set = TrainingSetOf(s);
         set.InputPatterns(2, 1) = -0.5;
         TrainingSetOf(s) = std::move(set);
     },
     2},
    {"TheHiddenLayerIsDimensionedAgain",
     [](NetworkState& s) {
         DimensionHiddenLayer(s);
         SetLayerUnitType(s, UnitTypesOfNetwork(s.NetworkType).Hidden, "Hidden");
         fixtures::Scramble(s, 41, 0.5);
     },
     2},
    {"AnEpochRuns", [](NetworkState& s) { ASSERT_FALSE(TrainEpoch(s)); }, 2},
    {"PatternsComeOutOfOrder",
     [](NetworkState& s) {
         ASSERT_FALSE(PresentPattern(s, 4));
         ASSERT_FALSE(TrainPattern(s));
     },
     2},
};

class SummedAhead : public AtKernelLevel<AheadCase, std::string, std::string> {};

TEST_P(SummedAhead, NeverOutlivesWhatItWasSummedFrom)
{
    const auto& [c, networkType, level] = GetParam();
    // Wide enough to learn by rows at every level.
    constexpr int Inputs = 9, Hidden = 23, Outputs = 17, Patterns = 4;
    std::vector<std::vector<double>> inputs(Patterns), targets(Patterns);
    for (int p = 0; p < Patterns; ++p) {
        for (int i = 0; i < Inputs; ++i) inputs[p].push_back(0.125 * ((3 * i + p) % 8));
        for (int k = 0; k < Outputs; ++k) targets[p].push_back((k + p) % 2);
    }
    NetworkState state = MakeNetwork(Inputs, Hidden, Outputs, inputs, targets, networkType, true);
    Scramble(state, 37, 1.0);
    state.RandomizeOrder = false;
    ASSERT_FALSE(PresentPattern(state, 1));
    ASSERT_FALSE(TrainPattern(state));

    c.Change(state);
    NetworkState fresh = state;
    ASSERT_FALSE(PresentPattern(state, c.Presented));
    ASSERT_FALSE(PresentPattern(fresh, c.Presented));
    ExpectIdentical(state, fresh);
    // And on through the patterns in file order.
    for (int n = 0; n < 2 * Patterns; ++n) {
        const int p = (c.Presented + n) % Patterns + 1;
        ASSERT_FALSE(TrainPattern(state));
        ASSERT_FALSE(TrainPattern(fresh));
        fresh = NetworkState(fresh);   // a copy never holds usable sums
        ASSERT_FALSE(PresentPattern(state, p));
        ASSERT_FALSE(PresentPattern(fresh, p));
        ExpectIdentical(state, fresh);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SummedAhead,
                         ::testing::Combine(::testing::ValuesIn(AheadCases),
                                            ::testing::Values("IntDev", "Value"),
                                            ::testing::ValuesIn(KernelLevels())),
                         [](const auto& info) {
                             return std::get<0>(info.param).Name + "_" + std::get<1>(info.param) + "_"
                                 + LevelName(std::get<2>(info.param));
                         });

// Layers whose units differ in kind learn by the rules' own loops, whatever
// the size of the network.
TEST(MixedUnitKinds, LearnAsTheRulesSay)
{
    for (const Shape& shape : {Shape{3, 4, 2, true, false}, Shape{9, 11, 10, false, false}}) {
        std::vector<std::vector<double>> inputs(3), targets(3);
        for (int p = 0; p < 3; ++p) {
            for (int i = 0; i < shape.Inputs; ++i) inputs[p].push_back(((p + 2 * i) % 5) / 4.0);
            for (int k = 0; k < shape.Outputs; ++k) targets[p].push_back((p + k) % 2);
        }
        NetworkState mixed =
            MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, "IntDev", shape.Direct);
        Scramble(mixed, 3, 1.0);
        mixed.HiddenUnits[2].UnitType = UnitKind::Value;
        mixed.OutputUnits[1].UnitType = UnitKind::Value;
        NetworkState units = mixed;
        for (int p = 1; p <= 3; ++p) {
            ASSERT_FALSE(PresentPattern(mixed, p));
            ASSERT_FALSE(TrainPattern(mixed));
            ASSERT_FALSE(PresentPattern(units, p));
            ASSERT_FALSE(TrainUnitByUnit(units));
        }
        ExpectIdentical(mixed, units);
    }
}

// A negative zero keeps its sign through every path: an input of -0 into a
// weight of -0 gives -0 + G x (-0), which the rules leave at -0 when G > 0.
TEST(NegativeZeros, KeepTheirSignAsInTheRules)
{
    for (const Shape& shape : {Shape{3, 4, 2, true, false}, Shape{9, 11, 10, true, false}}) {
        std::vector<std::vector<double>> inputs(1, std::vector<double>(shape.Inputs, 0.5)), targets(1);
        inputs[0][0] = -0.0;
        for (int k = 0; k < shape.Outputs; ++k) targets[0].push_back(k % 2);
        NetworkState rows =
            MakeNetwork(shape.Inputs, shape.Hidden, shape.Outputs, inputs, targets, "IntDev", true);
        Scramble(rows, 17, 1.0);
        for (int j = 1; j <= shape.Hidden; ++j) rows.InputHiddenWeights(1, j) = -0.0;
        for (int k = 1; k <= shape.Outputs; ++k) rows.InputOutputWeights(1, k) = -0.0;
        NetworkState units = rows;
        ASSERT_FALSE(PresentPattern(rows, 1));
        ASSERT_FALSE(TrainPattern(rows));
        ASSERT_FALSE(PresentPattern(units, 1));
        ASSERT_FALSE(TrainUnitByUnit(units));
        for (int j = 1; j <= shape.Hidden; ++j)
            EXPECT_EQ(std::signbit(rows.InputHiddenWeights(1, j)),
                      std::signbit(units.InputHiddenWeights(1, j)))
                << shape.Inputs << " inputs, hidden " << j;
        for (int k = 1; k <= shape.Outputs; ++k)
            EXPECT_EQ(std::signbit(rows.InputOutputWeights(1, k)),
                      std::signbit(units.InputOutputWeights(1, k)))
                << shape.Inputs << " inputs, output " << k;
    }
}

class EdgeCases : public ::testing::TestWithParam<std::string> {};

TEST_P(EdgeCases, FrozenThresholdsStayWhileWeightsLearn)
{
    NetworkState state = SmallNetwork(GetParam());
    state.FreezeThresholds = true;
    const NetworkState before = state;
    ASSERT_FALSE(PresentPattern(state, 1));
    ASSERT_FALSE(TrainPattern(state));
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(state.HiddenUnits[n].Threshold, before.HiddenUnits[n].Threshold);
        EXPECT_EQ(state.OutputUnits[n].Threshold, before.OutputUnits[n].Threshold);
    }
    EXPECT_FALSE(state.InputHiddenWeights == before.InputHiddenWeights);
    EXPECT_FALSE(state.HiddenOutputWeights == before.HiddenOutputWeights);
}

TEST_P(EdgeCases, LearningRateZeroChangesNoWeight)
{
    NetworkState state = SmallNetwork(GetParam());
    state.LearningRate = 0;
    ASSERT_FALSE(PresentPattern(state, 1));
    const NetworkState presented = state;
    ASSERT_FALSE(TrainPattern(state));
    EXPECT_TRUE(state.InputHiddenWeights == presented.InputHiddenWeights);
    EXPECT_TRUE(state.HiddenOutputWeights == presented.HiddenOutputWeights);
    EXPECT_TRUE(state.InputOutputWeights == presented.InputOutputWeights);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(state.HiddenUnits[n].Threshold, presented.HiddenUnits[n].Threshold);
        EXPECT_EQ(state.OutputUnits[n].Threshold, presented.OutputUnits[n].Threshold);
        // Only a Value output unit replaces its error by its delta.
        const UnitRecord& out = presented.OutputUnits[n];
        if (out.UnitType == UnitKind::IntDev) {
            EXPECT_EQ(state.OutputUnits[n].ErrorTerm, out.ErrorTerm);
        } else {
            const double x = out.NetInput - out.Threshold;
            const double d = x * (-2 * Pi()) * out.Activity;
            EXPECT_EQ(state.OutputUnits[n].ErrorTerm, d * out.ErrorTerm - x * out.Target);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NetworkTypes, EdgeCases, ::testing::Values("IntDev", "Value", "Hybrid1", "Hybrid2"),
                         [](const auto& info) { return std::string(info.param); });

TEST(ValueOutput, TargetZeroHasNoCorrectionTerm)
{
    NetworkState state = MakeNetwork(1, 0, 1, {{1.0}}, {{0.0}}, "Value", true);
    SetWeights(state.InputOutputWeights, {0.4});
    state.OutputUnits[1].Threshold = 0.1;
    state.LearningRate = 0.25;
    ASSERT_FALSE(PresentPattern(state, 1));
    ASSERT_FALSE(TrainPattern(state));
    const double x = 0.4 - 0.1;
    const double a = std::exp(-Pi() * x * x);
    const double delta = x * (-2 * Pi()) * a * (0.0 - a);
    EXPECT_DOUBLE_EQ(state.OutputUnits[1].ErrorTerm, delta);
    EXPECT_DOUBLE_EQ(state.InputOutputWeights(1, 1), 0.4 + 0.25 * delta * 1.0);
    EXPECT_DOUBLE_EQ(state.OutputUnits[1].Threshold, 0.1 - 0.25 * delta);
}

TEST(ValueOutput, OnTargetAtItsMeanLearnsNothing)
{
    NetworkState state = MakeNetwork(1, 0, 1, {{1.0}}, {{1.0}}, "Value", true);
    SetWeights(state.InputOutputWeights, {0.4});
    state.OutputUnits[1].Threshold = 0.4;
    ASSERT_FALSE(PresentPattern(state, 1));
    EXPECT_EQ(state.OutputUnits[1].Activity, 1.0);
    ASSERT_FALSE(TrainPattern(state));
    EXPECT_EQ(state.OutputUnits[1].ErrorTerm, 0.0);
    EXPECT_EQ(state.InputOutputWeights(1, 1), 0.4);
    EXPECT_EQ(state.OutputUnits[1].Threshold, 0.4);
}

TEST(NoHiddenUnits, OnlyDirectWeightsAndOutputThresholdsLearn)
{
    NetworkState state = MakeNetwork(2, 0, 1, {{1.0, 0.0}}, {{1.0}}, "IntDev", true);
    ASSERT_FALSE(PresentPattern(state, 1));
    EXPECT_EQ(state.OutputUnits[1].Activity, 0.5);
    ASSERT_FALSE(TrainPattern(state));
    // eta x d x E = 0.5 x 0.25 x 0.5
    EXPECT_EQ(state.InputOutputWeights(1, 1), 0.0625);
    EXPECT_EQ(state.InputOutputWeights(2, 1), 0.0);
    EXPECT_EQ(state.OutputUnits[1].Threshold, 0.0625);
}

TEST(UntypedUnits, LearnNothing)
{
    NetworkState state = SmallNetwork("IntDev");
    ASSERT_FALSE(PresentPattern(state, 1));
    SetLayerUnitType(state, "", "Out");
    SetLayerUnitType(state, "", "Hidden");
    const NetworkState before = state;
    ASSERT_FALSE(TrainPattern(state));
    EXPECT_TRUE(state.HiddenOutputWeights == before.HiddenOutputWeights);
    EXPECT_TRUE(state.InputHiddenWeights == before.InputHiddenWeights);
    EXPECT_TRUE(state.OutputUnits == before.OutputUnits);
}

// A learning rate far too large drives the weights out of the double range;
// the step reports where instead of leaving infinities behind silently.
TEST(Faults, HugeLearningRateIsReportedNotSilent)
{
    NetworkState state = SmallNetwork("IntDev");
    state.LearningRate = 1e308;
    MaybeFault fault;
    for (int n = 0; n < 10 && !fault; ++n) {
        fault = PresentPattern(state, 1);
        if (!fault) fault = TrainPattern(state);
    }
    ASSERT_TRUE(fault);
    EXPECT_FALSE(fault->Operation.empty());
    EXPECT_NE(fault->Layer, FaultLayer::None);
    EXPECT_GT(fault->Unit, 0);
}

struct FaultCase {
    std::string Name;
    std::string NetworkType;
    double LearningRate;
    double InputValue;
    std::string Operation;
    FaultLayer Layer;
    int Unit;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.Name; }

class TrainingFault : public ::testing::TestWithParam<FaultCase> {};

// Both the row-wise step and the unit-by-unit procedures name the same place.
TEST_P(TrainingFault, NamesOperationAndUnit)
{
    const FaultCase& c = GetParam();
    for (bool rowWise : {true, false}) {
        NetworkState state = MakeNetwork(2, 1, 2, {{c.InputValue, 1.0}}, {{1.0, 0.0}}, c.NetworkType, true);
        SetWeights(state.InputHiddenWeights, {0.5, 0.5});
        SetWeights(state.HiddenOutputWeights, {0.5, 0.5});
        SetWeights(state.InputOutputWeights, {0.0, 0.0, 0.0, 0.0});
        state.LearningRate = c.LearningRate;
        ASSERT_FALSE(PresentPattern(state, 1));
        const MaybeFault fault = rowWise ? TrainPattern(state) : TrainUnitByUnit(state);
        ASSERT_TRUE(fault) << (rowWise ? "row-wise" : "unit by unit");
        EXPECT_EQ(fault->Operation, c.Operation);
        EXPECT_EQ(fault->Layer, c.Layer);
        EXPECT_EQ(fault->Unit, c.Unit);
        EXPECT_EQ(fault->Kind, FaultKind::Overflow);
    }
}

// Output 1 (target 1) has a positive error, so its weights grow first; with an
// input of 1e300 the direct weight from it overflows at output unit 1.
INSTANTIATE_TEST_SUITE_P(Cases, TrainingFault,
                         ::testing::Values(FaultCase{"GainOverflows", "IntDev", 1e308 * 10, 1.0,
                                                     "TrainOutputUnit", FaultLayer::Output, 1},
                                           FaultCase{"DirectWeightOverflows", "IntDev", 1e10, 1e300,
                                                     "TrainOutputUnit", FaultLayer::Output, 1}),
                         [](const auto& info) { return info.param.Name; });

}   // namespace
}   // namespace tolvane
