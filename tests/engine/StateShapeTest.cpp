// A state whose arrays do not fit its sizes (patterns of a new problem read
// over the layers of the old network, a hidden layer of another count, direct
// connections without their weights) and indexes outside them: every
// procedure that returns a fault refuses them and changes nothing, the others
// stay inside the arrays. And the generations that tell a page whether the
// problem and network it was opened for are still the ones in the state.

#include "MemoryBudget.h"
#include "NetworkBuilder.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;

// Exclusive or, 2-2-1, weights and thresholds set so every value differs.
NetworkState XorNetwork()
{
    // Two inputs, two hidden units, one output and four patterns: the index limits and misfits
    // further down are worked out from these counts, so a change here changes what those cases
    // mean.
    NetworkState state = MakeNetwork(2, 2, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0}, {1}, {1}, {0}});
    fixtures::Scramble(state, 7, 1.0);
    state.HitCriterion = 0.1;
    // The pinned seed makes every draw from this state repeatable, so a failure in a test that
    // shuffles or randomizes comes back on the next run.
    state.Random.PinSeed(3);
    return state;
}

// What a refused call must leave as it was.
void ExpectUnchanged(const NetworkState& before, const NetworkState& after)
{
    EXPECT_EQ(after.InputUnits, before.InputUnits);
    EXPECT_EQ(after.HiddenUnits, before.HiddenUnits);
    EXPECT_EQ(after.OutputUnits, before.OutputUnits);
    EXPECT_TRUE(after.InputHiddenWeights == before.InputHiddenWeights);
    EXPECT_TRUE(after.HiddenOutputWeights == before.HiddenOutputWeights);
    EXPECT_TRUE(after.InputOutputWeights == before.InputOutputWeights);
    EXPECT_TRUE(after.OutputResponses == before.OutputResponses);
    EXPECT_TRUE(after.HiddenResponses == before.HiddenResponses);
    EXPECT_EQ(after.PatternOrder, before.PatternOrder);
    EXPECT_EQ(after.HitCount, before.HitCount);
    EXPECT_EQ(after.TotalSSE, before.TotalSSE);
    // The generation catches what the comparisons above cannot: arrays re-created or written again
    // with the very same values.
    EXPECT_TRUE(GenerationOf(after) == GenerationOf(before));
}

// ---------------------------------------------------------------------------
// Arrays that do not fit the sizes

struct Misfit {
    // Becomes the first half of the test's name, so it must be unique in the list and hold
    // letters, digits or underscores alone, as GoogleTest demands.
    const char* Name;
    std::function<void(NetworkState&)> Make;
    FaultLayer Where;   // the first misfit, looking at the input, hidden and output layers, then the patterns
};

// GoogleTest finds this function through the namespace of the type. Without it a failing case
// would be shown as the raw bytes of the struct.
void PrintTo(const Misfit& misfit, std::ostream* out) { *out << misfit.Name; }

// The pattern reader replaces the whole training set: 200 inputs, 50 hidden
// units and 10 patterns over a 2-2-1 network.
void ReadALargerProblem(NetworkState& state)
{
    TrainingSet larger;
    larger.NumOutputs = 1;
    larger.NumHidden = 50;
    larger.NumInputs = 200;
    larger.NumPatterns = 10;
    larger.NumTargets = 10;
    larger.InputPatterns.Dimension(10, 200);
    larger.DesiredOutputs.Dimension(10, 1);
    larger.OutputResponses.Dimension(10, 1);
    // No hidden columns yet, the shape the responses have before the first measurement.
    larger.HiddenResponses.Dimension(10, 0);
    larger.PatternOrder.assign(11, 0);
    // Just the training set is exchanged; layers and weights stay those of the 2-2-1 network. Both
    // 200 inputs against 2 units and 50 hidden units against 2 are wrong now, and the input layer
    // is reported because it is looked at first.
    TrainingSetOf(state) = std::move(larger);
}

// The list is built on the first call and then shared by the generated tests and by the loop in
// ProceduresWithoutAFaultStayInsideTheArrays, so a misfit added here is tried in both. Weights
// belong to the layer that receives them: input-to-hidden weights of the wrong width are a misfit
// of the hidden layer, missing direct weights one of the output layer.
const std::vector<Misfit>& Misfits()
{
    static const std::vector<Misfit> misfits{
        {"LargerProblemReadOverTheNetwork", ReadALargerProblem, FaultLayer::Input},
        {"MoreHiddenUnitsThanTheLayer", [](NetworkState& s) { s.NumHidden = 40; }, FaultLayer::Hidden},
        {"HiddenWeightsOfAnotherCount", [](NetworkState& s) { s.InputHiddenWeights.Dimension(2, 3); },
         FaultLayer::Hidden},
        {"MoreOutputsThanTheLayer",
         [](NetworkState& s) {
             s.NumOutputs = 2;
             // The desired outputs grow along with the count, so they still agree with it and the
             // fault lies with the output layer and its weights.
             s.DesiredOutputs.Dimension(4, 2);
         },
         FaultLayer::Output},
        {"DirectConnectionsWithoutTheirWeights", [](NetworkState& s) { s.DirectConnections = true; },
         FaultLayer::Output},
        {"MorePatternsThanTheArrays", [](NetworkState& s) { s.NumPatterns = 6; }, FaultLayer::None},
        {"DesiredOutputsOfAnotherWidth", [](NetworkState& s) { s.DesiredOutputs.Dimension(4, 3); },
         FaultLayer::None},
        {"MorePatternsThanSixteenBitsCount",
         [](NetworkState& s) {
             // The order holds 16-bit numbers, which end at 32,767. Patterns, desired outputs and
             // order are all given 40,000 rows, so the refusal must come from the count and not
             // from a short array.
             s.NumPatterns = 40000;
             s.InputPatterns.Dimension(40000, 2);
             s.DesiredOutputs.Dimension(40000, 1);
             s.PatternOrder.assign(40001, 0);
         },
         FaultLayer::None},
        {"NegativePatternCount", [](NetworkState& s) { s.NumPatterns = -1; }, FaultLayer::None},
    };
    return misfits;
}

// A procedure that returns a fault, under the name it reports.
struct Procedure {
    // Used for the test's name and also compared with the fault's Operation, so a fault has to
    // carry the name of the procedure that was called, not that of a step inside it.
    const char* Name;
    std::function<MaybeFault(NetworkState&)> Call;
};

void PrintTo(const Procedure& procedure, std::ostream* out) { *out << procedure.Name; }

// Unit 1 and pattern 1 exist in the network of XorNetwork, so an index is not what gets these
// calls refused. With the pattern count set to -1 pattern 1 no longer exists, yet MismatchedSizes
// is still expected: the sizes are checked before the index.
const std::vector<Procedure>& Procedures()
{
    static const std::vector<Procedure> procedures{
        {"PresentPattern", [](NetworkState& s) { return PresentPattern(s, 1); }},
        {"TrainPattern", [](NetworkState& s) { return TrainPattern(s); }},
        {"TrainEpoch", [](NetworkState& s) { return TrainEpoch(s); }},
        {"MeasureNetwork", [](NetworkState& s) { return MeasureNetwork(s); }},
        {"MeasureResponses", [](NetworkState& s) { return MeasureResponses(s); }},
        {"ActivateUnit", [](NetworkState& s) { return ActivateUnit(s, "Out", 1); }},
        {"TrainOutputUnit", [](NetworkState& s) { return TrainOutputUnit(s, 1); }},
        {"TrainHiddenUnit", [](NetworkState& s) { return TrainHiddenUnit(s, 1); }},
        {"BackpropagateErrors", [](NetworkState& s) { return BackpropagateErrors(s); }},
        {"CheckShapes", [](NetworkState& s) { return CheckShapes(s); }},
    };
    return procedures;
}

// Every misfit meets every procedure, 9 times 10 or 90 tests, and a new entry in either list is
// combined with the whole of the other.
class MisfitRefused : public ::testing::TestWithParam<std::tuple<Misfit, Procedure>> {};

TEST_P(MisfitRefused, WithAFaultAndNothingChanged)
{
    const auto& [misfit, procedure] = GetParam();
    NetworkState state = XorNetwork();
    // Measuring first gives the responses their full shape, so that the state fits and the change
    // made next is the sole reason for a refusal. CheckShapes would otherwise object to the
    // responses already.
    ASSERT_FALSE(MeasureResponses(state));
    misfit.Make(state);
    // Copied after the misfit is made, because the call must leave the misfitting state as it
    // found it, not repair it. The copy carries the same generations, which ExpectUnchanged relies
    // on.
    const NetworkState before = state;

    const MaybeFault fault = procedure.Call(state);

    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Kind, FaultKind::MismatchedSizes);
    EXPECT_EQ(fault->Operation, procedure.Name);
    EXPECT_EQ(fault->Layer, misfit.Where);
    // A misfit must stay distinguishable from a fault of the calculation such as an overflow.
    EXPECT_FALSE(fault->Arithmetic());
    ExpectUnchanged(before, state);
}

INSTANTIATE_TEST_SUITE_P(EveryProcedure, MisfitRefused,
                         ::testing::Combine(::testing::ValuesIn(Misfits()),
                                            ::testing::ValuesIn(Procedures())),
                         [](const auto& info) {
                             // Names within a suite have to be unique; joining two names that are
                             // each unique in their own list ensures that.
                             return std::string(std::get<0>(info.param).Name) + "_"
                                 + std::get<1>(info.param).Name;
                         });

// The check made once is not made again while nothing changed: a change made
// right after a check that passed, with nothing else re-created in between,
// must still be seen by the next call.
struct LateChange {
    const char* Name;
    std::function<void(NetworkState&)> Make;
    FaultLayer Where;
};

void PrintTo(const LateChange& change, std::ostream* out) { *out << change.Name; }

class ChangeAfterACheck : public ::testing::TestWithParam<LateChange> {};

TEST_P(ChangeAfterACheck, IsSeenByTheNextCall)
{
    const LateChange& change = GetParam();
    // Each procedure gets a new state, since a change can be made right after a passed check just
    // once per state.
    for (const Procedure& procedure : Procedures()) {
        NetworkState state = XorNetwork();
        ASSERT_FALSE(MeasureResponses(state));
        // A second passed check on top of the measurement: from here on a remembered result exists
        // that the change has to make invalid.
        ASSERT_FALSE(PresentPattern(state, 1));
        change.Make(state);
        const MaybeFault fault = procedure.Call(state);
        ASSERT_TRUE(fault) << procedure.Name;
        EXPECT_EQ(fault->Kind, FaultKind::MismatchedSizes) << procedure.Name;
        EXPECT_EQ(fault->Layer, change.Where) << procedure.Name;
    }
}

// The changes reach the state by different ways: an array dimensioned again, a layer assigned, a
// layer moved from, and plain members written. The last two cases touch no array at all, so a
// remembered check must depend on the sizes and on DirectConnections too. Layer(2) has the
// elements 0 and 1, which is one unit where NumInputs asks for two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChangeAfterACheck,
    ::testing::Values(
        LateChange{"HiddenLayerRecreatedSmaller", [](NetworkState& s) { DimensionLayer(s.HiddenUnits, 1); },
                   FaultLayer::Hidden},
        LateChange{"InputLayerReplaced", [](NetworkState& s) { s.InputUnits = Layer(2); }, FaultLayer::Input},
        LateChange{"OutputLayerMovedAway",
                   [](NetworkState& s) {
                       // The move takes the units out of the state without any call on it that
                       // could announce the change; the emptied layer itself has to give it away.
                       Layer taken = std::move(s.OutputUnits);
                       (void)taken;
                   },
                   FaultLayer::Output},
        LateChange{"WeightsRedimensioned", [](NetworkState& s) { s.HiddenOutputWeights.Dimension(1, 1); },
                   FaultLayer::Output},
        LateChange{"PatternsRedimensioned", [](NetworkState& s) { s.InputPatterns.Dimension(2, 2); },
                   FaultLayer::None},
        LateChange{"SizeWritten", [](NetworkState& s) { s.NumInputs = 3; }, FaultLayer::Input},
        LateChange{"DirectConnectionsChosen", [](NetworkState& s) { s.DirectConnections = true; },
                   FaultLayer::Output}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Shapes, AMeasuredNetworkFitsAndEveryProcedureRuns)
{
    NetworkState state = XorNetwork();
    EXPECT_FALSE(MeasureResponses(state));
    EXPECT_FALSE(CheckShapes(state));
    // The calls run one after another on the same state, so each must also leave the shapes
    // fitting for the next.
    for (const Procedure& procedure : Procedures()) EXPECT_FALSE(procedure.Call(state)) << procedure.Name;
}

// Right after a file is read the responses have no hidden columns yet: the
// network can be measured, but nobody may read responses of it.
TEST(Shapes, ResponsesNotYetMeasuredDoNotFit)
{
    NetworkState state = XorNetwork();
    state.OutputResponses.Dimension(4, 1);
    // Dimensioned by hand to the shape after reading: 4 patterns and 0 columns against 2 hidden
    // units, which is what CheckShapes reports as the hidden layer.
    state.HiddenResponses.Dimension(4, 0);
    const MaybeFault fault = CheckShapes(state);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Layer, FaultLayer::Hidden);
    // Measuring accepts this state and gives the responses their columns itself, so the same check
    // passes afterwards.
    EXPECT_FALSE(MeasureResponses(state));
    EXPECT_FALSE(CheckShapes(state));
}

TEST(Shapes, AnEpochNeedsAnOrderForEveryPattern)
{
    NetworkState state = XorNetwork();
    // Four patterns need five entries, because entry 0 is unused; three are too few.
    state.PatternOrder.assign(3, 0);
    const NetworkState before = state;
    const MaybeFault fault = TrainEpoch(state);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Kind, FaultKind::MismatchedSizes);
    EXPECT_EQ(fault->Layer, FaultLayer::None);
    ExpectUnchanged(before, state);
    // The same state is still good for a single pattern, even the last one, since the number is
    // given by the caller and not taken from the order.
    EXPECT_FALSE(PresentPattern(state, 4));   // presenting needs no order
}

// ---------------------------------------------------------------------------
// Patterns and units that do not exist

struct OutOfRange {
    const char* Name;
    std::function<MaybeFault(NetworkState&)> Call;
    const char* Operation;
    FaultLayer Layer;
    // Zero both for unit 0 and for a fault that concerns no unit; the layer tells the two apart.
    // Pattern is likewise 0 when no pattern is concerned.
    int Unit;
    int Pattern;
};

void PrintTo(const OutOfRange& c, std::ostream* out) { *out << c.Name; }

class IndexRefused : public ::testing::TestWithParam<OutOfRange> {};

TEST_P(IndexRefused, WithAFaultNamingIt)
{
    const OutOfRange& c = GetParam();
    NetworkState state = XorNetwork();
    const NetworkState before = state;
    const MaybeFault fault = c.Call(state);
    ASSERT_TRUE(fault);
    // The fault is compared as a whole, so a right kind with a wrong layer, unit or pattern fails
    // as well.
    EXPECT_EQ(*fault, (ArithmeticFault{FaultKind::IndexOutOfRange, c.Operation, c.Layer, c.Unit, c.Pattern}));
    ExpectUnchanged(before, state);
}

// The network has 4 patterns, 2 hidden units and 1 output, so 5, 3 and 2 are the first numbers
// past the end. Zero lies inside the storage, as arrays keep an unused element there, and would do
// no visible harm in memory; it must be refused by the rule that counting starts at 1.
// ActivateUnit takes "Hid" for the hidden layer, where SetLayerUnitType takes "Hidden".
INSTANTIATE_TEST_SUITE_P(
    Cases, IndexRefused,
    ::testing::Values(
        OutOfRange{"PatternZero", [](NetworkState& s) { return PresentPattern(s, 0); }, "PresentPattern",
                   FaultLayer::None, 0, 0},
        OutOfRange{"PatternAfterTheLast", [](NetworkState& s) { return PresentPattern(s, 5); },
                   "PresentPattern", FaultLayer::None, 0, 5},
        OutOfRange{"NegativePattern", [](NetworkState& s) { return PresentPattern(s, -3); }, "PresentPattern",
                   FaultLayer::None, 0, -3},
        OutOfRange{"OutputAfterTheLast", [](NetworkState& s) { return ActivateUnit(s, "Out", 2); },
                   "ActivateUnit", FaultLayer::Output, 2, 0},
        OutOfRange{"HiddenZero", [](NetworkState& s) { return ActivateUnit(s, "Hid", 0); }, "ActivateUnit",
                   FaultLayer::Hidden, 0, 0},
        OutOfRange{"HiddenAfterTheLast", [](NetworkState& s) { return ActivateUnit(s, "Hid", 3); },
                   "ActivateUnit", FaultLayer::Hidden, 3, 0},
        OutOfRange{"TrainedOutputAfterTheLast", [](NetworkState& s) { return TrainOutputUnit(s, 2); },
                   "TrainOutputUnit", FaultLayer::Output, 2, 0},
        OutOfRange{"TrainedHiddenAfterTheLast", [](NetworkState& s) { return TrainHiddenUnit(s, 3); },
                   "TrainHiddenUnit", FaultLayer::Hidden, 3, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// The wording depends on kind and layer. A misfit without a layer reads "in the patterns", while
// an index fault without one names the pattern, even pattern 0. With a unit given, the pattern is
// added if it is not 0: hidden unit 3 stands alone, output unit 1 gets "(pattern 2)".
TEST(ShapeFaults, DescribeWhereTheyAre)
{
    const struct {
        ArithmeticFault Fault;
        const char* Text;
    } cases[] = {
        {{FaultKind::MismatchedSizes, "PresentPattern", FaultLayer::Input, 0, 0},
         "Mismatched sizes in PresentPattern at the input layer."},
        {{FaultKind::MismatchedSizes, "CheckShapes", FaultLayer::Hidden, 0, 0},
         "Mismatched sizes in CheckShapes at the hidden layer."},
        {{FaultKind::MismatchedSizes, "TrainEpoch", FaultLayer::None, 0, 0},
         "Mismatched sizes in TrainEpoch in the patterns."},
        {{FaultKind::IndexOutOfRange, "PresentPattern", FaultLayer::None, 0, 0},
         "Index out of range in PresentPattern (pattern 0)."},
        {{FaultKind::IndexOutOfRange, "ActivateUnit", FaultLayer::Hidden, 3, 0},
         "Index out of range in ActivateUnit at hidden unit 3."},
        {{FaultKind::Overflow, "Logistic", FaultLayer::Output, 1, 2},
         "Overflow in Logistic at output unit 1 (pattern 2)."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.Fault.Describe(), c.Text);
}

// ---------------------------------------------------------------------------
// Procedures without a fault to return stay inside the arrays (the sanitizer
// build sees any step past them).

TEST(Shapes, ProceduresWithoutAFaultStayInsideTheArrays)
{
    // The full list is used, including counts far above the arrays (40 hidden units over a layer
    // of 2) and the pattern count of -1, so a loop bounded by the sizes alone would run past the
    // storage.
    for (const Misfit& misfit : Misfits()) {
        NetworkState state = XorNetwork();
        misfit.Make(state);
        const NetworkState before = state;
        RandomizeWeights(state);
        RandomizeThresholds(state);
        SetPatternOrder(state);
        ClearHiddenErrors(state);
        EXPECT_GE(PatternSSE(state), 0.0) << misfit.Name;
        EXPECT_GE(PatternHits(state), 0) << misfit.Name;
        // The sizes are compared because a procedure could also avoid the overrun by growing the
        // arrays to the counts, which would hide the misfit from the next check.
        EXPECT_EQ(state.InputUnits.size(), before.InputUnits.size()) << misfit.Name;
        EXPECT_EQ(state.HiddenUnits.size(), before.HiddenUnits.size()) << misfit.Name;
        EXPECT_EQ(state.InputHiddenWeights.LastRow(), before.InputHiddenWeights.LastRow()) << misfit.Name;
        // With 6 patterns the order still has its five entries; shuffling has to work within
        // those.
        EXPECT_EQ(state.PatternOrder.size(), before.PatternOrder.size()) << misfit.Name;
    }
}

// The weights and thresholds that exist are drawn as always, those the sizes
// name beyond them are not made up.
TEST(Shapes, StartingValuesFillTheArraysThere)
{
    NetworkState state = XorNetwork();
    // The count now says 40 while the weights still have 2 columns, which is why the loops below
    // stop at 2.
    state.NumHidden = 40;
    state.MinStartWeight = 0.5;
    state.MaxStartWeight = 0.75;
    state.WeightSign = "Pos";
    RandomizeWeights(state);
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
            EXPECT_GE(state.InputHiddenWeights(i, j), 0.5);
            EXPECT_LT(state.InputHiddenWeights(i, j), 0.75);
        }
}

// ---------------------------------------------------------------------------
// Generations

struct Change {
    const char* Name;
    std::function<void(NetworkState&)> Make;
    // Stands for the network's generation alone; the problem's generation must stay the same in
    // all of these cases.
    bool NetworkChanges;
};

void PrintTo(const Change& change, std::ostream* out) { *out << change.Name; }

class NetworkGeneration : public ::testing::TestWithParam<Change> {};

// Whoever keeps a generation relies on both directions: a missed change leaves a page working on a
// network that is gone, and a needless one turns it away although nothing happened.
TEST_P(NetworkGeneration, ChangesExactlyWhenTheNetworkDoes)
{
    const Change& change = GetParam();
    NetworkState state = XorNetwork();
    // Presented before the generation is noted, so the training steps find activations to work on
    // and this call cannot count as a change.
    ASSERT_FALSE(PresentPattern(state, 2));
    const StateGeneration before = GenerationOf(state);
    change.Make(state);
    const StateGeneration after = GenerationOf(state);
    EXPECT_EQ(after.Problem, before.Problem);
    // Both sides are truth values, so the test fails for a change that went unnoticed and also for
    // one reported without cause.
    EXPECT_EQ(after.Network != before.Network, change.NetworkChanges);
}

// A budget of 2 to the power of 40, about 1.1 million million, far beyond what a 2-2-1 network
// takes, so the Try procedures go through. The refused case passes 0 instead.
constexpr std::uint64_t Plenty = std::uint64_t{1} << 40;

// Building anew counts as a change even at the same sizes, because the old contents are not kept.
// Presenting, measuring and backpropagating write activations, responses or errors but leave
// weights and thresholds alone, so the generation stays. A call that is refused must not move it
// either.
INSTANTIATE_TEST_SUITE_P(
    Cases, NetworkGeneration,
    ::testing::Values(
        Change{"DimensionLayers", [](NetworkState& s) { DimensionLayers(s); }, true},
        Change{"DimensionHiddenLayer", [](NetworkState& s) { DimensionHiddenLayer(s); }, true},
        Change{"DimensionDirectConnections", [](NetworkState& s) { DimensionDirectConnections(s); }, true},
        Change{"TryDimensionLayers", [](NetworkState& s) { (void)TryDimensionLayers(s, Plenty); }, true},
        Change{"TryDimensionHiddenLayer",
               [](NetworkState& s) { (void)TryDimensionHiddenLayer(s, 3, Plenty); }, true},
        Change{"TryDimensionDirectConnections",
               [](NetworkState& s) { (void)TryDimensionDirectConnections(s, Plenty); }, true},
        Change{"RandomizeWeights", [](NetworkState& s) { RandomizeWeights(s); }, true},
        Change{"RandomizeThresholds", [](NetworkState& s) { RandomizeThresholds(s); }, true},
        Change{"SetLayerUnitType", [](NetworkState& s) { SetLayerUnitType(s, "Value", "Hidden"); }, true},
        Change{"TrainPattern", [](NetworkState& s) { (void)TrainPattern(s); }, true},
        Change{"TrainEpoch", [](NetworkState& s) { (void)TrainEpoch(s); }, true},
        Change{"TrainOutputUnit", [](NetworkState& s) { (void)TrainOutputUnit(s, 1); }, true},
        Change{"TrainHiddenUnit", [](NetworkState& s) { (void)TrainHiddenUnit(s, 2); }, true},
        Change{"PresentPattern", [](NetworkState& s) { (void)PresentPattern(s, 3); }, false},
        Change{"MeasureNetwork", [](NetworkState& s) { (void)MeasureNetwork(s); }, false},
        Change{"MeasureResponses", [](NetworkState& s) { (void)MeasureResponses(s); }, false},
        Change{"ActivateUnit", [](NetworkState& s) { (void)ActivateUnit(s, "Hid", 1); }, false},
        Change{"BackpropagateErrors", [](NetworkState& s) { (void)BackpropagateErrors(s); }, false},
        Change{"SetPatternOrder", [](NetworkState& s) { SetPatternOrder(s); }, false},
        Change{"TryDimensionLayersRefused", [](NetworkState& s) { (void)TryDimensionLayers(s, 0); }, false},
        Change{"TrainPatternRefused",
               [](NetworkState& s) {
                   // Three hidden units over a layer of two make TrainPattern refuse. Writing the
                   // count is itself no change of the network's generation, so the expected answer
                   // is false for both steps.
                   s.NumHidden = 3;
                   (void)TrainPattern(s);
               },
               false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(ProblemGeneration, ANewTrainingSetIsANewProblemACopyIsTheSame)
{
    NetworkState state = XorNetwork();
    const StateGeneration read = GenerationOf(state);
    // A copy is the same problem and network, so a page may go on with it; ExpectUnchanged depends
    // on this too.
    const NetworkState copy = state;
    EXPECT_TRUE(GenerationOf(copy) == read);

    // Even an empty training set is a new problem, as the assignment counts and not the contents.
    // Layers and weights lie outside the training set, so the network's generation stays.
    TrainingSetOf(state) = TrainingSet{};
    EXPECT_NE(GenerationOf(state).Problem, read.Problem);
    EXPECT_EQ(GenerationOf(state).Network, read.Network);
}

}   // namespace
}   // namespace tolvane
