// Activation functions, the forward pass, scoring and arithmetic faults.

#include "Exponential.h"
#include "KernelDispatch.h"
#include "NetworkBuilder.h"
#include "PublicStuff.h"

#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;
using fixtures::Scramble;
using fixtures::SetWeights;

TEST(ActivationFunctions, KnownPoints)
{
    EXPECT_EQ(Pi(), 4 * std::atan(1.0));
    EXPECT_EQ(Logistic(0).Activity, 0.5);
    EXPECT_DOUBLE_EQ(Logistic(std::log(3.0)).Activity, 0.75);   // 1 / (1 + 1/3)
    EXPECT_EQ(Logistic(800).Activity, 1.0);                     // underflow of e^-x is no fault
    EXPECT_EQ(Gaussian(0).Activity, 1.0);
    EXPECT_DOUBLE_EQ(Gaussian(1).Activity, std::exp(-Pi()));
    EXPECT_EQ(Gaussian(-2).Activity, Gaussian(2).Activity);
    EXPECT_EQ(Gaussian(100).Activity, 0.0);
}

TEST(ActivateUnit, ByUnitTypeAndLayer)
{
    NetworkState state = MakeNetwork(1, 1, 1, {{0}}, {{0}});
    state.HiddenUnits[1] = {UnitKind::IntDev, 0.25, -0.25, 0, 0, 0};
    state.OutputUnits[1] = {UnitKind::Value, 0.7, 0.7, 0, 0, 0};
    ASSERT_FALSE(ActivateUnit(state, "Hid", 1));
    ASSERT_FALSE(ActivateUnit(state, "Out", 1));
    EXPECT_EQ(state.HiddenUnits[1].Activity, 0.5);   // net input plus bias is 0
    EXPECT_EQ(state.OutputUnits[1].Activity, 1.0);   // net input equals the mean

    state.OutputUnits[1].NetInput = 1.7;              // one unit from the mean
    ASSERT_FALSE(ActivateUnit(state, "Hidden", 1));   // not a selector of this operation
    ASSERT_FALSE(ActivateUnit(state, "Output", 1));
    EXPECT_EQ(state.OutputUnits[1].Activity, 1.0);
    ASSERT_FALSE(ActivateUnit(state, "Out", 1));
    EXPECT_DOUBLE_EQ(state.OutputUnits[1].Activity, std::exp(-Pi()));

    state.HiddenUnits[1].UnitType = UnitKind::None;   // untyped: keeps its activity
    state.HiddenUnits[1].Activity = 0.123;
    ASSERT_FALSE(ActivateUnit(state, "Hid", 1));
    EXPECT_EQ(state.HiddenUnits[1].Activity, 0.123);
}

// 2-2-1 with direct connections, worked by hand:
// hidden nets: 1*0.5 + 2*(-0.25) = 0 and 1*1 + 2*0.5 = 2, with thresholds 0 and -2
// give activities 0.5 and 0.5; output net = 0.5*2 + 0.5*(-2) + 1*0.25 + 2*0.375 = 1,
// threshold -1 gives 0.5; target 0.75 leaves an error of 0.25.
TEST(PresentPattern, SumsInOrderAndScores)
{
    NetworkState state = MakeNetwork(2, 2, 1, {{9, 9}, {1, 2}}, {{0}, {0.75}}, "IntDev", true);
    SetWeights(state.InputHiddenWeights, {0.5, 1, -0.25, 0.5});
    SetWeights(state.HiddenOutputWeights, {2, -2});
    SetWeights(state.InputOutputWeights, {0.25, 0.375});
    state.HiddenUnits[2].Threshold = -2;
    state.OutputUnits[1].Threshold = -1;

    ASSERT_FALSE(PresentPattern(state, 2));
    EXPECT_EQ(state.InputUnits[1].Activity, 1);
    EXPECT_EQ(state.InputUnits[2].Activity, 2);
    EXPECT_EQ(state.HiddenUnits[1].NetInput, 0);
    EXPECT_EQ(state.HiddenUnits[2].NetInput, 2);
    EXPECT_EQ(state.HiddenUnits[1].Activity, 0.5);
    EXPECT_EQ(state.HiddenUnits[2].Activity, 0.5);
    EXPECT_EQ(state.OutputUnits[1].NetInput, 1);
    EXPECT_EQ(state.OutputUnits[1].Activity, 0.5);
    EXPECT_EQ(state.OutputUnits[1].Target, 0.75);
    EXPECT_EQ(state.OutputUnits[1].ErrorTerm, 0.25);
    EXPECT_EQ(PatternSSE(state), 0.0625);

    state.DirectConnections = false;   // the direct part of the net input (1) goes
    ASSERT_FALSE(PresentPattern(state, 2));
    EXPECT_EQ(state.OutputUnits[1].NetInput, 0);
    EXPECT_DOUBLE_EQ(state.OutputUnits[1].Activity, Logistic(-1).Activity);
}

TEST(PresentPattern, NoHiddenUnits)
{
    NetworkState direct = MakeNetwork(2, 0, 1, {{1, 3}}, {{1}}, "IntDev", true);
    SetWeights(direct.InputOutputWeights, {0.5, 0.5});
    ASSERT_FALSE(PresentPattern(direct, 1));
    EXPECT_EQ(direct.OutputUnits[1].NetInput, 2);

    NetworkState thresholdOnly = MakeNetwork(2, 0, 1, {{1, 3}}, {{1}}, "Value");
    thresholdOnly.OutputUnits[1].Threshold = 0.5;
    ASSERT_FALSE(PresentPattern(thresholdOnly, 1));
    EXPECT_EQ(thresholdOnly.OutputUnits[1].NetInput, 0);
    EXPECT_DOUBLE_EQ(thresholdOnly.OutputUnits[1].Activity, Gaussian(-0.5).Activity);
}

struct HitCase {
    const char* Name;
    double Error;
    double Criterion;
    int Hits;
};

void PrintTo(const HitCase& c, std::ostream* os)
{
    *os << c.Name << " (error " << c.Error << ", criterion " << c.Criterion << ")";
}

class PatternHitsTest : public ::testing::TestWithParam<HitCase> {};

TEST_P(PatternHitsTest, StrictlyBelowCriterion)
{
    const HitCase& c = GetParam();
    NetworkState state = MakeNetwork(1, 0, 2, {{0}}, {{0, 0}});
    state.OutputUnits[1].ErrorTerm = c.Error;
    state.OutputUnits[2].ErrorTerm = -c.Error;
    state.HitCriterion = c.Criterion;
    EXPECT_EQ(PatternHits(state), c.Hits);
}

INSTANTIATE_TEST_SUITE_P(Cases, PatternHitsTest,
                         ::testing::Values(HitCase{"CriterionZeroNeverHits", 0.0, 0.0, 0},
                                           HitCase{"SquaredErrorEqualsCriterion", 0.5, 0.25, 0},
                                           HitCase{"JustBelowCriterion", 0.5, 0.2500001, 2},
                                           HitCase{"WithinATenth", 0.09, 0.01, 2},
                                           HitCase{"BeyondATenth", 0.11, 0.01, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The measurement that training uses presents several patterns at once and
// counts hits on its own: the same strict test there. Zero weights and a zero
// threshold give every output exactly 0.5, so the squared error is exactly
// (t - 0.5)^2; all six patterns alike.
struct MeasuredHitCase {
    const char* Name;
    double Target;
    double Criterion;
    int Hits;
};

void PrintTo(const MeasuredHitCase& c, std::ostream* os) { *os << c.Name; }

class MeasuredHits : public ::testing::TestWithParam<std::tuple<MeasuredHitCase, int>> {};

TEST_P(MeasuredHits, StrictlyBelowCriterion)
{
    const auto& [c, hidden] = GetParam();
    const std::vector<std::vector<double>> inputs(6, {0.5, 1});
    const std::vector<std::vector<double>> targets(6, std::vector<double>(3, c.Target));
    NetworkState state = MakeNetwork(2, hidden, 3, inputs, targets);
    state.HitCriterion = c.Criterion;
    ASSERT_FALSE(MeasureNetwork(state));
    EXPECT_EQ(state.HitCount, c.Hits);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuredHits,
    ::testing::Combine(::testing::Values(MeasuredHitCase{"CriterionZeroNoError", 0.5, 0, 0},
                                         MeasuredHitCase{"ExactlyAtCriterion", 1, 0.25, 0},
                                         MeasuredHitCase{"JustBelowCriterion", 1, 0.2500001, 18},
                                         MeasuredHitCase{"TinyCriterionNoError", 0.5, 1e-300, 18}),
                       ::testing::Values(2, 9)),   // one vector a layer, and rows
    [](const auto& info) {
        return std::string(std::get<0>(info.param).Name) + "_" + std::to_string(std::get<1>(info.param))
            + "hidden";
    });

TEST(MeasureNetwork, TotalsOverPatternsInFileOrder)
{
    // Untrained network with zero weights: every output is 0.5.
    NetworkState state = MakeNetwork(1, 1, 1, {{0}, {1}, {2}}, {{0.5}, {0.75}, {0.5}});
    state.HitCriterion = 0.01;
    ASSERT_FALSE(MeasureNetwork(state));
    EXPECT_EQ(state.HitCount, 2);
    EXPECT_EQ(state.TotalSSE, 0.0625);
    EXPECT_EQ(state.OutputUnits[1].Target, 0.5);   // the last pattern was presented last
}

// A network large enough to be measured several patterns at a time: the
// fault still names the pattern and unit where the rules meet it.
TEST(MeasureNetwork, FaultInLargerNetworkNamesPatternAndUnit)
{
    std::vector<std::vector<double>> inputs(6, std::vector<double>(9, 0.5)), targets(6, {0.0, 1.0});
    inputs[3][0] = -1e6;   // pattern 4
    NetworkState state = MakeNetwork(9, 4, 2, inputs, targets);
    for (int j = 1; j <= 4; ++j) state.InputHiddenWeights(1, j) = j == 3 ? 1.0 : 0.0;
    const MaybeFault fault = MeasureNetwork(state);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Operation, "Logistic");
    EXPECT_EQ(fault->Layer, FaultLayer::Hidden);
    EXPECT_EQ(fault->Unit, 3);
    EXPECT_EQ(fault->Pattern, 4);
}

struct ActivationFault {
    const char* Name;
    UnitKind Kind;
    double NetInput;
    double Threshold;
    const char* Operation;
    FaultKind Expected;
};

void PrintTo(const ActivationFault& c, std::ostream* os) { *os << c.Name; }

class ActivationFaults : public ::testing::TestWithParam<ActivationFault> {};

TEST_P(ActivationFaults, AreReportedNotSilent)
{
    const ActivationFault& c = GetParam();
    NetworkState state = MakeNetwork(1, 3, 1, {{0}}, {{0}});
    state.HiddenUnits[2] = {c.Kind, c.NetInput, c.Threshold, 0.25, 0, 0};
    const MaybeFault fault = ActivateUnit(state, "Hid", 2);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Operation, c.Operation);
    EXPECT_EQ(fault->Kind, c.Expected);
    EXPECT_EQ(fault->Layer, FaultLayer::Hidden);
    EXPECT_EQ(fault->Unit, 2);
    EXPECT_EQ(state.HiddenUnits[2].Activity, 0.25);
    EXPECT_FALSE(fault->Describe().empty());
}

constexpr double Huge = std::numeric_limits<double>::max();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Cases, ActivationFaults,
                         ::testing::Values(ActivationFault{"LogisticBelowRange", UnitKind::IntDev, -710, 0,
                                                           "Logistic", FaultKind::Overflow},
                                           ActivationFault{"LogisticBiasPushesBelow", UnitKind::IntDev, -700,
                                                           -10, "Logistic", FaultKind::Overflow},
                                           ActivationFault{"BiasSumOverflows", UnitKind::IntDev, Huge, Huge,
                                                           "ActivateUnit", FaultKind::Overflow},
                                           ActivationFault{"NaNNetInput", UnitKind::IntDev, NaN, 0,
                                                           "ActivateUnit", FaultKind::InvalidOperation},
                                           ActivationFault{"GaussianSquareOverflows", UnitKind::Value, 1e200,
                                                           0, "Gaussian", FaultKind::Overflow},
                                           ActivationFault{"MeanDifferenceOverflows", UnitKind::Value, Huge,
                                                           -Huge, "ActivateUnit", FaultKind::Overflow}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Called directly, the activation functions make the checks ActivateUnit makes.
struct DirectCase {
    const char* Name;
    Activation (*Function)(double);
    double X;
    const char* Operation;
    FaultKind Expected;
};

void PrintTo(const DirectCase& c, std::ostream* os) { *os << c.Name; }

class DirectActivationFaults : public ::testing::TestWithParam<DirectCase> {};

TEST_P(DirectActivationFaults, AreReported)
{
    const DirectCase& c = GetParam();
    const Activation a = c.Function(c.X);
    ASSERT_TRUE(a.Fault);
    EXPECT_EQ(a.Fault->Operation, c.Operation);
    EXPECT_EQ(a.Fault->Kind, c.Expected);
    EXPECT_EQ(a.Activity, 0.0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DirectActivationFaults,
    ::testing::Values(DirectCase{"LogisticBelowRange", Logistic, -710, "Logistic", FaultKind::Overflow},
                      DirectCase{"LogisticNaN", Logistic, NaN, "Logistic", FaultKind::InvalidOperation},
                      DirectCase{"LogisticInfinite", Logistic, -Huge * 2, "Logistic", FaultKind::Overflow},
                      DirectCase{"GaussianSquareOverflows", Gaussian, 1e200, "Gaussian", FaultKind::Overflow},
                      DirectCase{"GaussianNaN", Gaussian, NaN, "Gaussian", FaultKind::InvalidOperation}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(DirectActivation, NoFaultInsideTheRange)
{
    EXPECT_FALSE(Logistic(-709).Fault);
    EXPECT_FALSE(Logistic(800).Fault);     // e^-x underflows to 0: no fault
    EXPECT_FALSE(Gaussian(1e150).Fault);   // pi x^2 is finite; e^-(pi x^2) underflows
}

TEST(ActivationFaults, LogisticJustInsideRangeIsFine)
{
    NetworkState state = MakeNetwork(1, 1, 1, {{0}}, {{0}});
    state.HiddenUnits[1] = {UnitKind::IntDev, -709.78, 0, 0, 0, 0};
    EXPECT_FALSE(ActivateUnit(state, "Hid", 1));
    EXPECT_GT(state.HiddenUnits[1].Activity, 0.0);
}

TEST(PresentPatternFaults, NetInputOverflowNamesTheUnit)
{
    NetworkState state = MakeNetwork(2, 2, 1, {{1e300, 1e300}}, {{0}});
    SetWeights(state.InputHiddenWeights, {0, 1e10, 0, 1e10});
    const MaybeFault fault = PresentPattern(state, 1);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Operation, "PresentPattern");
    EXPECT_EQ(fault->Kind, FaultKind::Overflow);
    EXPECT_EQ(fault->Layer, FaultLayer::Hidden);
    EXPECT_EQ(fault->Unit, 2);
}

// A presentation that meets a fault stops there and leaves what the rules
// leave: every hidden net input is summed before any hidden unit is
// activated, and each output unit takes its target and error as soon as it is
// activated. On every kernel set, whichever path the network takes.
struct PresentationFaultCase {
    const char* Name;
    FaultLayer Layer;
    int Unit;
};

void PrintTo(const PresentationFaultCase& c, std::ostream* os) { *os << c.Name; }

class PresentationFault : public ::testing::TestWithParam<PresentationFaultCase> {
protected:
    void TearDown() override { ForceKernelLevel(RunnableKernelSets().front()->Level); }
};

// Hidden: 1-3-1, input 2; hidden unit 1's net input 2 x 1e308 overflows,
// units 2 and 3 sum 2 x 0.5 = 1 and 2 x 0.25 = 0.5 all the same. Output: 2-1-2
// with direct connections, inputs 1 and 2; output 1 sums 1 x 0.5 = 0.5 and is
// activated, output 2 sums 2 x 1e308 and overflows.
NetworkState NetworkMeetingFault(FaultLayer layer)
{
    if (layer == FaultLayer::Hidden) {
        NetworkState state = MakeNetwork(1, 3, 1, {{2}}, {{1}});
        SetWeights(state.InputHiddenWeights, {1e308, 0.5, 0.25});
        return state;
    }
    NetworkState state = MakeNetwork(2, 1, 2, {{1, 2}}, {{1, 0}}, "IntDev", true);
    SetWeights(state.InputOutputWeights, {0.5, 0, 0, 1e308});
    return state;
}

TEST_P(PresentationFault, LeavesWhatTheRulesLeave)
{
    const PresentationFaultCase& c = GetParam();
    for (const KernelSet* kernels : RunnableKernelSets()) {
        SCOPED_TRACE(kernels->Level);
        ASSERT_TRUE(ForceKernelLevel(kernels->Level));
        NetworkState state = NetworkMeetingFault(c.Layer);
        for (Layer* layer : {&state.HiddenUnits, &state.OutputUnits})
            for (std::size_t n = 1; n < layer->size(); ++n)
                (*layer)[n] = {(*layer)[n].UnitType, 7, 0, 7, 9, 9};

        const MaybeFault fault = PresentPattern(state, 1);
        ASSERT_TRUE(fault);
        EXPECT_EQ(fault->Operation, "PresentPattern");
        EXPECT_EQ(fault->Kind, FaultKind::Overflow);
        EXPECT_EQ(fault->Layer, c.Layer);
        EXPECT_EQ(fault->Unit, c.Unit);
        if (c.Layer == FaultLayer::Hidden) {
            EXPECT_EQ(state.HiddenUnits[2].NetInput, 1);
            EXPECT_EQ(state.HiddenUnits[3].NetInput, 0.5);
            EXPECT_EQ(state.OutputUnits[1].NetInput, 0);   // restarted, not yet summed
            EXPECT_EQ(state.OutputUnits[1].Target, 9);
        } else {
            const double activity = 1 / (1 + std::exp(-0.5));
            EXPECT_DOUBLE_EQ(state.OutputUnits[1].Activity, activity);
            EXPECT_EQ(state.OutputUnits[1].Target, 1);
            EXPECT_DOUBLE_EQ(state.OutputUnits[1].ErrorTerm, 1 - activity);
            EXPECT_EQ(state.OutputUnits[2].Target, 9);
            EXPECT_EQ(state.OutputUnits[2].Activity, 7);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PresentationFault,
                         ::testing::Values(PresentationFaultCase{"HiddenNetInput", FaultLayer::Hidden, 1},
                                           PresentationFaultCase{"OutputNetInput", FaultLayer::Output, 2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PresentPatternFaults, MeasurementNamesThePattern)
{
    NetworkState state = MakeNetwork(1, 0, 1, {{1}, {-1e6}}, {{0}, {0}}, "IntDev", true);
    SetWeights(state.InputOutputWeights, {1});
    const MaybeFault fault = MeasureNetwork(state);
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Operation, "Logistic");
    EXPECT_EQ(fault->Pattern, 2);
    EXPECT_EQ(fault->Describe(), "Overflow in Logistic at output unit 1 (pattern 2).");
}

}   // namespace
}   // namespace tolvane

namespace tolvane {
namespace {

long UlpsApart(double a, double b)
{
    return std::labs(std::bit_cast<std::int64_t>(a) - std::bit_cast<std::int64_t>(b));
}

// The engine's own exponential: within one ulp of the C library's over the
// whole range, and the same bits alone and in a block of units.
TEST(Exponential, WithinOneUlpAndSameInBlocks)
{
    std::mt19937_64 generator(5);
    std::uniform_real_distribution<double> wide(-745, 709.78), narrow(-2, 2);
    for (int n = 0; n < 200000; ++n) {
        kernels::Vec block;
        for (int lane = 0; lane < kernels::Width; ++lane)
            block[lane] = lane % 2 ? wide(generator) : narrow(generator);
        const kernels::Vec results = kernels::Exp(block);
        for (int lane = 0; lane < kernels::Width; ++lane) {
            const double single = kernels::Exp(block[lane]);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(results[lane]), std::bit_cast<std::uint64_t>(single));
            ASSERT_LE(UlpsApart(single, std::exp(block[lane])), 1) << block[lane];
        }
    }
}

// Against the true e^x (long double expl, 11 more bits) the error stays below
// 1.25 ulp; the worst case known is 1.21 ulp.
TEST(Exponential, ErrorBelowOneAndAQuarterUlp)
{
    std::mt19937_64 generator(17);
    std::uniform_real_distribution<double> range(-700, 709);
    const auto ulpError = [](double x) {
        const double y = kernels::Exp(x);
        const long double exact = std::exp(static_cast<long double>(x));
        const double ulp = std::nextafter(y, HUGE_VAL) - y;
        return static_cast<double>(std::fabs(static_cast<long double>(y) - exact) / ulp);
    };
    for (int n = 0; n < 200000; ++n) {
        const double x = range(generator);
        ASSERT_LT(ulpError(x), 1.25) << x;
    }
    const double worst = 0x1.35a8ded8c0630p+3;
    EXPECT_GT(ulpError(worst), 1.2);
    EXPECT_LT(ulpError(worst), 1.25);
}

// Every kernel set's vector exponential gives the bits of the single one.
TEST(Exponential, SameBitsInEveryKernelSet)
{
    alignas(64) double x[64], result[64];
    std::mt19937_64 generator(29);
    std::uniform_real_distribution<double> wide(-746, 710);
    for (const KernelSet* kernels : RunnableKernelSets())
        for (int round = 0; round < 2000; ++round) {
            for (double& v : x) v = wide(generator) / (round % 3 == 0 ? 100 : 1);
            kernels->ExpOfRow(x, result, 64);
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ(std::bit_cast<std::uint64_t>(result[i]),
                          std::bit_cast<std::uint64_t>(kernels::Exp(x[i])))
                    << kernels->Level << " " << x[i];
        }
}

TEST(Exponential, EdgesOfTheRange)
{
    EXPECT_EQ(kernels::Exp(0.0), 1.0);
    EXPECT_EQ(kernels::Exp(-0.0), 1.0);
    EXPECT_EQ(kernels::Exp(709.79), std::numeric_limits<double>::infinity());
    EXPECT_EQ(kernels::Exp(-746.0), 0.0);
    EXPECT_EQ(kernels::Exp(-745.0), std::exp(-745.0));   // the smallest subnormal
    EXPECT_LE(UlpsApart(kernels::Exp(709.78), std::exp(709.78)), 1);
    EXPECT_LE(UlpsApart(kernels::Exp(-708.5), std::exp(-708.5)), 1);   // subnormal result
    EXPECT_TRUE(std::isnan(kernels::Exp(std::numeric_limits<double>::quiet_NaN())));
}

}   // namespace
}   // namespace tolvane

namespace tolvane {
namespace {

// A desired output far beyond the activities makes the squared error infinite
// although every activity is finite: each measurement reports it and keeps no
// infinity.
TEST(Measurements, InfiniteTotalIsAFault)
{
    for (const int hidden : {2, 9})
        for (const auto measure : {MeasureNetwork, MeasureResponses}) {
            NetworkState state = MakeNetwork(1, hidden, 1, {{0.3}, {0.7}, {0.9}, {0.1}, {0.2}, {0.4}},
                                             {{0}, {1}, {0}, {1e200}, {0}, {1}});
            state.OutputResponses.Dimension(6, 1);
            state.HiddenResponses.Dimension(6, hidden);
            state.TotalSSE = 7;
            state.HitCount = 3;
            const MaybeFault fault = measure(state);
            ASSERT_TRUE(fault) << hidden;
            EXPECT_EQ(fault->Kind, FaultKind::Overflow);
            EXPECT_EQ(fault->Pattern, 4);
            EXPECT_EQ(state.TotalSSE, 7);
            EXPECT_EQ(state.HitCount, 3);
        }
}

TEST(MeasureResponses, KeepsEveryPatternsActivities)
{
    // Zero weights: hidden units give 0.5, outputs Logistic(0.5 x 2 x 0.25) with the
    // hidden-to-output weights of 0.25.
    NetworkState state = MakeNetwork(1, 2, 1, {{0.3}, {0.7}, {0.9}}, {{1}, {0.6}, {0}});
    state.OutputResponses.Dimension(3, 1);
    state.HiddenResponses.Dimension(3, 2);
    SetWeights(state.HiddenOutputWeights, {0.25, 0.25});
    state.HitCriterion = 0.01;
    ASSERT_FALSE(MeasureResponses(state));
    const double out = Logistic(0.25).Activity;
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(state.OutputResponses(p, 1), out);
        EXPECT_EQ(state.HiddenResponses(p, 1), 0.5);
        EXPECT_EQ(state.HiddenResponses(p, 2), 0.5);
    }
    EXPECT_EQ(state.HitCount, 1);   // only the target 0.6 lies within 0.1 of 0.562
    EXPECT_DOUBLE_EQ(state.TotalSSE, (1 - out) * (1 - out) + (0.6 - out) * (0.6 - out) + out * out);
}

// The response arrays as they may stand when a network is measured: never
// sized, sized by the reader before the network had hidden units, or left by
// a problem of another shape. Each ends with the shape of the problem and
// network in place and every pattern's activities, as presenting the patterns
// one at a time gives them (ten hidden units reach past a row's first block).
TEST(MeasureResponses, ResponsesTakeTheShapeOfTheProblemAndNetwork)
{
    struct Shape {
        const char* Name;
        int Rows, OutputColumns, HiddenColumns;
    };
    for (const Shape& before : {Shape{"never sized", 0, 0, 0}, Shape{"as the reader leaves them", 5, 2, 0},
                                Shape{"fewer patterns", 3, 2, 10}, Shape{"a larger problem", 9, 4, 17}}) {
        SCOPED_TRACE(before.Name);
        NetworkState state = MakeNetwork(
            3, 10, 2, {{0.3, 0.1, 0.9}, {0.7, 0.2, 0.5}, {0.9, 0.4, 0.1}, {0.1, 0.8, 0.6}, {0.5, 0.5, 0.2}},
            {{0, 1}, {1, 0}, {0, 0}, {1, 1}, {0.5, 0.5}});
        Scramble(state, 11, 2.0);
        state.OutputResponses.Dimension(before.Rows, before.OutputColumns);
        state.HiddenResponses.Dimension(before.Rows, before.HiddenColumns);
        NetworkState reference = state;

        ASSERT_FALSE(MeasureResponses(state));

        EXPECT_EQ(state.OutputResponses.LastRow(), 5);
        EXPECT_EQ(state.OutputResponses.LastColumn(), 2);
        EXPECT_EQ(state.HiddenResponses.LastRow(), 5);
        EXPECT_EQ(state.HiddenResponses.LastColumn(), 10);
        for (int p = 1; p <= 5; ++p) {
            ASSERT_FALSE(PresentPattern(reference, p));
            for (int k = 1; k <= 2; ++k)
                EXPECT_EQ(state.OutputResponses(p, k), reference.OutputUnits[k].Activity) << p << ", " << k;
            for (int j = 1; j <= 10; ++j)
                EXPECT_EQ(state.HiddenResponses(p, j), reference.HiddenUnits[j].Activity) << p << ", " << j;
        }
    }
}

}   // namespace
}   // namespace tolvane
