// The training run: printouts, the SSE history, stop tests and the status
// boxes' numbers and lines, checked against a plain loop of the engine's own epoch and
// measurement procedures on the exclusive-or problem.

#include "TrainingRun.h"
#include "NetworkBuilder.h"
#include "NumberText.h"
#include "WorkflowText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using fixtures::MakeNetwork;

NetworkState ExclusiveOr(int maxEpochs, int printInterval)
{
    NetworkState state = MakeNetwork(2, 2, 1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}, {{0}, {1}, {1}, {0}});
    SetLayerUnitType(state, "", "Out");   // the run gives the units their types
    SetLayerUnitType(state, "", "Hidden");
    state.NetworkType = "IntDev";
    state.LearningRate = 0.5;
    state.HitCriterion = 0.01;
    state.FreshStart = true;
    state.StopAtMaxEpochs = true;
    state.StopOnAllHits = false;
    state.MaxEpochs = maxEpochs;
    state.PrintInterval = printInterval;
    state.Random.PinSeed(2024);
    RandomizeWeights(state);
    RandomizeThresholds(state);
    return state;
}

// Total SSE after every epoch, and of the untrained network, by the plain loop.
struct Reference {
    double Untrained = 0;
    std::vector<double> SSE;   // SSE[e] after epoch e (index 0 unused)
    std::vector<int> Hits;
};

Reference PlainLoop(NetworkState state, int epochs)
{
    SetLayerUnitType(state, "IntDev", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");
    Reference reference;
    for (int p = 1; p <= state.NumPatterns; ++p) {
        EXPECT_FALSE(PresentPattern(state, p));
        reference.Untrained += PatternSSE(state);
    }
    reference.SSE.push_back(0);
    reference.Hits.push_back(0);
    for (int e = 1; e <= epochs; ++e) {
        EXPECT_FALSE(TrainEpoch(state));
        EXPECT_FALSE(MeasureNetwork(state));
        reference.SSE.push_back(state.TotalSSE);
        reference.Hits.push_back(state.HitCount);
    }
    return reference;
}

RunStatus RunToEnd(TrainingRun& run)
{
    EXPECT_FALSE(run.Begin());
    while (!run.Stopped()) {
        const MaybeRunFault fault = run.RunEpoch();
        EXPECT_FALSE(fault);
        if (fault) break;
    }
    return run.Finish();
}

// The boxes' lines with the system's separators "." and ",".
StatusLines Lines(const RunStatus& status) { return StatusText(status, {}); }

std::vector<std::pair<double, double>> History(const NetworkState& state)
{
    std::vector<std::pair<double, double>> rows;
    for (int r = 1; r <= state.SSEHistoryCount; ++r)
        rows.emplace_back(state.SSEHistory[r].Epoch, state.SSEHistory[r].SSE);
    return rows;
}

TEST(TrainingRun, FreshRunEndingOnAPrintoutRecordsItTwice)
{
    NetworkState state = ExclusiveOr(300, 100);
    const Reference reference = PlainLoop(state, 300);
    TrainingRun run(state);
    const RunStatus final = RunToEnd(run);
    const StatusLines lines = Lines(final);

    EXPECT_EQ(state.EpochCount, 300);
    EXPECT_EQ(state.TotalSSE, reference.SSE[300]);
    EXPECT_EQ(History(state),
              (std::vector<std::pair<double, double>>{{0, reference.Untrained},
                                                      {100, reference.SSE[100]},
                                                      {200, reference.SSE[200]},
                                                      {300, reference.SSE[300]},
                                                      {300, reference.SSE[300]}}));
    EXPECT_EQ(run.PrintoutCount(), 3);

    const double change = reference.SSE[200] - reference.SSE[300];
    const int hits = reference.Hits[300];
    EXPECT_EQ(final.Epochs, 300);
    EXPECT_EQ(final.Change, change);
    EXPECT_EQ(final.Hits, hits);
    EXPECT_EQ(final.Misses, 4 - hits);
    EXPECT_EQ(lines[1], "Epochs: 300");
    EXPECT_EQ(lines[2], "Total SSE: " + FormatStandard(reference.SSE[300]));
    EXPECT_EQ(lines[3], "Change in SSE: " + FormatScientific(change));
    EXPECT_EQ(final.ChangeJudgement, Judgement::Unchanged);
    EXPECT_EQ(lines[4], "  Hits: " + FormatStandard(hits));
    EXPECT_EQ(final.HitsJudgement, hits == 4 ? Judgement::Good : Judgement::Bad);
    EXPECT_EQ(lines[5], "Misses: " + FormatStandard(4 - hits));

    const RunStatus& printout = run.LastPrintout();
    EXPECT_EQ(Lines(printout)[3], lines[3]);
    EXPECT_EQ(printout.ChangeJudgement, change > 0 ? Judgement::Good : Judgement::Bad);
    EXPECT_EQ(printout.HitsJudgement, Judgement::Unchanged);
}

TEST(TrainingRun, RunNotEndingOnAPrintoutAddsOneClosingRow)
{
    NetworkState state = ExclusiveOr(250, 100);
    const Reference reference = PlainLoop(state, 250);
    TrainingRun run(state);
    RunToEnd(run);
    EXPECT_EQ(History(state),
              (std::vector<std::pair<double, double>>{{0, reference.Untrained},
                                                      {100, reference.SSE[100]},
                                                      {200, reference.SSE[200]},
                                                      {250, reference.SSE[250]}}));
}

TEST(TrainingRun, PrintIntervalOneHasNoChangeLineAtTheFirstEpoch)
{
    NetworkState state = ExclusiveOr(2, 1);
    const Reference reference = PlainLoop(state, 2);
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    ASSERT_FALSE(run.RunEpoch());
    EXPECT_EQ(Lines(run.LastPrintout())[1], "Epochs: 1");
    EXPECT_EQ(Lines(run.LastPrintout())[3], "");
    EXPECT_EQ(run.LastPrintout().ChangeJudgement, Judgement::Unchanged);
    ASSERT_FALSE(run.RunEpoch());
    const double change = reference.SSE[1] - reference.SSE[2];
    EXPECT_EQ(Lines(run.LastPrintout())[3], "Change in SSE: " + FormatScientific(change));
    EXPECT_TRUE(run.Stopped());
}

TEST(TrainingRun, OneEpochRunShowsNoChangeAtTheEnd)
{
    NetworkState state = ExclusiveOr(1, 100);
    TrainingRun run(state);
    const StatusLines final = Lines(RunToEnd(run));
    EXPECT_EQ(final[3], "");
    EXPECT_EQ(run.PrintoutCount(), 0);
    EXPECT_EQ(state.SSEHistoryCount, 2);   // epoch 0 and the closing row
}

TEST(TrainingRun, RunWithoutPrintoutShowsZeroChange)
{
    NetworkState state = ExclusiveOr(50, 100);
    TrainingRun run(state);
    const StatusLines final = Lines(RunToEnd(run));
    EXPECT_EQ(final[3], "Change in SSE: 0.00E+00");
}

TEST(TrainingRun, HistoryStopsGrowingAtTwoThousandRows)
{
    NetworkState state = ExclusiveOr(2100, 1);
    TrainingRun run(state);
    const StatusLines final = Lines(RunToEnd(run));
    EXPECT_EQ(state.EpochCount, 2100);
    EXPECT_EQ(state.SSEHistoryCount, 2000);
    EXPECT_EQ(state.SSEHistory[2000].Epoch, 1999);
    EXPECT_EQ(final[1], "Epochs: 2100");   // printouts go on
    EXPECT_EQ(run.PrintoutCount(), 2100);
}

TEST(TrainingRun, ContinuedRunTrainsFurtherEpochsAndExtendsHistory)
{
    NetworkState state = ExclusiveOr(100, 40);
    const Reference reference = PlainLoop(state, 150);
    TrainingRun first(state);
    RunToEnd(first);
    ASSERT_EQ(state.SSEHistoryCount, 4);   // epochs 0, 40, 80 and the closing 100

    state.FreshStart = false;
    state.MaxEpochs = state.EpochCount + 50;
    TrainingRun second(state);
    RunToEnd(second);
    EXPECT_EQ(second.EpochsThisRun(), 50);
    EXPECT_EQ(state.EpochCount, 150);
    EXPECT_EQ(state.TotalSSE, reference.SSE[150]);
    // The printout counter starts again with the run: printouts at 140 and the closing row 150.
    EXPECT_EQ(History(state),
              (std::vector<std::pair<double, double>>{{0, reference.Untrained},
                                                      {40, reference.SSE[40]},
                                                      {80, reference.SSE[80]},
                                                      {100, reference.SSE[100]},
                                                      {140, reference.SSE[140]},
                                                      {150, reference.SSE[150]}}));
    // The first printout of the continued run compares with the SSE the first run ended on.
    EXPECT_EQ(Lines(second.LastPrintout())[3],
              "Change in SSE: " + FormatScientific(reference.SSE[100] - reference.SSE[140]));
}

TEST(TrainingRun, StopRequestEndsAtTheEpochBoundary)
{
    NetworkState state = ExclusiveOr(1000, 10);
    const Reference reference = PlainLoop(state, 37);
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    for (int e = 0; e < 37; ++e) {
        ASSERT_FALSE(run.Stopped());
        ASSERT_FALSE(run.RunEpoch());
    }
    // Seen after epoch 37: the run ends there, no epoch more.
    run.RequestStop();
    EXPECT_TRUE(run.Stopped());
    run.Finish();
    EXPECT_EQ(state.EpochCount, 37);
    EXPECT_EQ(state.TotalSSE, reference.SSE[37]);
    EXPECT_EQ(state.SSEHistory[state.SSEHistoryCount].Epoch, 37);
}

TEST(TrainingRun, AllHitsRuleStopsAndShowsGreen)
{
    NetworkState state = ExclusiveOr(1000, 100);
    state.StopAtMaxEpochs = false;
    state.StopOnAllHits = true;
    state.HitCriterion = 1.0;   // every output within 1 of its target
    TrainingRun run(state);
    const RunStatus final = RunToEnd(run);
    EXPECT_EQ(state.EpochCount, 1);
    EXPECT_EQ(final.HitsJudgement, Judgement::Good);
    EXPECT_EQ(Lines(final)[4], "  Hits: 4.00");
    EXPECT_EQ(Lines(final)[5], "Misses: 0.00");
}

TEST(TrainingRun, FaultWhileLearningStopsTheRunAtItsEpoch)
{
    NetworkState state = ExclusiveOr(1000, 100);
    state.LearningRate = 1e306;
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    MaybeRunFault fault;
    while (!fault && !run.Stopped()) fault = run.RunEpoch();
    ASSERT_TRUE(fault);
    EXPECT_GE(state.EpochCount, 1);
    EXPECT_LT(state.EpochCount, 1000);
    EXPECT_EQ(fault->Epoch, state.EpochCount);
    EXPECT_TRUE(fault->SmallerRateMayHelp);
    // The network the fault left has no total SSE of its own.
    EXPECT_FALSE(IsMeasured(state));
    EXPECT_EQ(state.HitCount, 0);
    EXPECT_EQ(RunFaultMessage(*fault),
              "Training stopped at epoch " + std::to_string(fault->Epoch) + ": " + fault->Fault.Describe()
                  + "\rA smaller learning rate may help.");
}

// The first epoch at which every output of the plain loop is within the
// criterion (0 when none within maxEpochs).
int FirstAllHitsEpoch(NetworkState state, double criterion, int maxEpochs)
{
    SetLayerUnitType(state, "IntDev", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");
    state.HitCriterion = criterion;
    for (int e = 1; e <= maxEpochs; ++e) {
        EXPECT_FALSE(TrainEpoch(state));
        EXPECT_FALSE(MeasureNetwork(state));
        if (state.HitCount == state.NumTargets) return e;
    }
    return 0;
}

// A stopping rule switched off never ends a run, however often it would fire.
struct SwitchedOffCase {
    const char* Name;
    bool StopAtMaxEpochs;
    bool StopOnAllHits;
    int MaxEpochs;
    double HitCriterion;
};

void PrintTo(const SwitchedOffCase& c, std::ostream* os) { *os << c.Name; }

class SwitchedOffRule : public ::testing::TestWithParam<SwitchedOffCase> {};

TEST_P(SwitchedOffRule, HasNoEffect)
{
    const SwitchedOffCase& c = GetParam();
    NetworkState state = ExclusiveOr(c.MaxEpochs, 100);
    state.StopAtMaxEpochs = c.StopAtMaxEpochs;
    state.StopOnAllHits = c.StopOnAllHits;
    state.HitCriterion = c.HitCriterion;
    state.LearningRate = 2;   // learns the exclusive or within a few hundred epochs
    const int allHits = FirstAllHitsEpoch(state, c.HitCriterion, 5000);
    ASSERT_GT(allHits, 0);
    // The rule left on decides alone.
    const int expected = c.StopOnAllHits ? allHits : c.MaxEpochs;
    ASSERT_NE(allHits, c.MaxEpochs);
    TrainingRun run(state);
    RunToEnd(run);
    EXPECT_EQ(state.EpochCount, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SwitchedOffRule,
                         ::testing::Values(
                             // Every output is within 1 of its target from the first epoch on.
                             SwitchedOffCase{"AllHitsOffRunsToTheMaximum", true, false, 20, 1.0},
                             // The maximum (epoch 3) comes long before every output is a hit.
                             SwitchedOffCase{"MaximumOffRunsToAllHits", false, true, 3, 0.2}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(TrainingRun, ChangeOfExactlyZeroIsShownAsNoFall)
{
    NetworkState state = ExclusiveOr(3, 1);
    state.LearningRate = 0;   // nothing learns: every epoch's SSE is the same
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    ASSERT_FALSE(run.RunEpoch());
    ASSERT_FALSE(run.RunEpoch());
    ASSERT_TRUE(run.LastPrintout().Change.has_value());
    EXPECT_EQ(*run.LastPrintout().Change, 0.0);
    EXPECT_EQ(run.LastPrintout().ChangeJudgement, Judgement::Bad);
}

TEST(TrainingRun, HistoryRestartsAtEpochZeroEvenWithoutFreshStart)
{
    // As after a generalisation file was read: the network stays, the count is 0.
    NetworkState state = ExclusiveOr(10, 5);
    const Reference reference = PlainLoop(state, 0);
    state.FreshStart = false;
    state.EpochCount = 0;
    state.SSEHistoryCount = 3;
    state.SSEHistory[2] = {100, 0.5};
    state.SSEHistory[3] = {200, 0.25};
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    ASSERT_EQ(History(state), (std::vector<std::pair<double, double>>{{0, reference.Untrained}}));
    RunToEnd(run);
    EXPECT_EQ(state.EpochCount, 10);
    EXPECT_EQ(state.SSEHistoryCount, 4);   // 0, the printouts at 5 and 10, the closing row 10
}

// A start whose untrained network cannot be measured: whatever the history
// and the measurement held came from the network or problem before, and
// nothing of it stays. With the data at fault, no learning rate would help.
struct StartFaultCase {
    const char* Name;
    double InputValue;     // every input of pattern 1
    double DesiredValue;   // the desired output of pattern 1
    double LearningRate;
};

void PrintTo(const StartFaultCase& c, std::ostream* os) { *os << c.Name; }

class StartFault : public ::testing::TestWithParam<StartFaultCase> {};

TEST_P(StartFault, LeavesNoHistoryNoTotalAndNoRateAdvice)
{
    const StartFaultCase& c = GetParam();
    NetworkState state = ExclusiveOr(10, 5);
    state.NetworkType = "Value";   // a Gaussian overflows for a huge net input of either sign
    state.InputPatterns(1, 1) = state.InputPatterns(1, 2) = c.InputValue;
    state.DesiredOutputs(1, 1) = c.DesiredValue;
    state.LearningRate = c.LearningRate;
    // As the last run on another problem left them.
    state.SSEHistoryCount = 3;
    state.SSEHistory[1] = {0, 2.5};
    state.SSEHistory[2] = {100, 1.5};
    state.SSEHistory[3] = {100, 1.5};
    state.TotalSSE = 1.5;
    state.HitCount = 2;
    TrainingRun run(state);
    const MaybeRunFault fault = run.Begin();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Epoch, 0);
    EXPECT_FALSE(fault->SmallerRateMayHelp);
    EXPECT_EQ(state.SSEHistoryCount, 0);
    EXPECT_FALSE(IsMeasured(state));
    EXPECT_TRUE(std::isnan(state.TotalSSE));
    EXPECT_EQ(state.HitCount, 0);
    EXPECT_EQ(RunFaultMessage(*fault),
              "Training stopped at epoch 0: " + fault->Fault.Describe()
                  + "\rThe values of the patterns or the weights may be too large to compute with.");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartFault,
                         ::testing::Values(
                             // Inputs of 1e300 make the hidden units' net inputs overflow.
                             StartFaultCase{"HugeInputsRateZero", 1e300, 0, 0},
                             StartFaultCase{"HugeInputsRateHalf", 1e300, 0, 0.5},
                             // A desired output whose squared error is beyond the double range.
                             StartFaultCase{"HugeDesiredOutputRateHalf", 0, 1e200, 0.5}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With a rate of 0 nothing is learned, so a fault met while "learning" is the
// data's, and a smaller rate is no advice.
TEST(TrainingRun, FaultWithRateZeroGivesNoRateAdvice)
{
    NetworkState state = ExclusiveOr(10, 5);
    state.LearningRate = 0;
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    // After the measurement at epoch 0, a desired output is made one that
    // cannot be measured, as if the data had changed under the run.
    state.DesiredOutputs(2, 1) = 1e200;
    const MaybeRunFault fault = run.RunEpoch();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Epoch, 1);
    EXPECT_FALSE(fault->SmallerRateMayHelp);
}

// A network whose arrays no longer fit its sizes is refused by the engine;
// neither the rate nor the values are to blame.
TEST(TrainingRun, MismatchedSizesGiveNoAdvice)
{
    NetworkState state = ExclusiveOr(10, 5);
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    state.NumHidden = 7;
    const MaybeRunFault fault = run.RunEpoch();
    ASSERT_TRUE(fault);
    EXPECT_EQ(fault->Fault.Kind, FaultKind::MismatchedSizes);
    EXPECT_EQ(RunFaultMessage(*fault),
              "Training stopped at epoch 1: Mismatched sizes in TrainEpoch at the hidden layer.");
}

// A run continued over a network a fault left unmeasured measures it first,
// so that its first change in SSE has a base; the history goes on.
TEST(TrainingRun, ContinuedRunMeasuresANetworkAFaultLeftUnmeasured)
{
    NetworkState state = ExclusiveOr(20, 5);
    const Reference reference = PlainLoop(state, 0);
    state.FreshStart = false;
    state.EpochCount = 10;
    state.SSEHistoryCount = 2;
    state.SSEHistory[1] = {0, 2.5};
    state.SSEHistory[2] = {5, 1.5};
    state.TotalSSE = std::numeric_limits<double>::quiet_NaN();
    state.HitCount = 0;
    TrainingRun run(state);
    ASSERT_FALSE(run.Begin());
    EXPECT_EQ(state.TotalSSE, reference.Untrained);
    EXPECT_EQ(state.SSEHistoryCount, 2);
    EXPECT_EQ(state.EpochCount, 10);
}

TEST(StatusText, SeparatorsReachTheLines)
{
    RunStatus status;
    status.Epochs = 1200;
    status.TotalSSE = 1500.25;
    status.Change = 0.0125;
    status.Hits = 4;
    const StatusLines lines = StatusText(status, {",", "."});
    EXPECT_EQ(lines[1], "Epochs: 1200");   // the epoch count is never grouped
    EXPECT_EQ(lines[2], "Total SSE: 1.500,25");
    EXPECT_EQ(lines[3], "Change in SSE: 1,25E-02");
    EXPECT_EQ(lines[4], "  Hits: 4,00");
    EXPECT_EQ(lines[5], "Misses: 0,00");
}

TEST(StatusText, NetworkLeftUnmeasuredShowsNoNumber)
{
    RunStatus status;
    status.Epochs = 7;
    status.TotalSSE = std::numeric_limits<double>::quiet_NaN();
    status.Misses = 4;
    const StatusLines lines = StatusText(status, {});
    EXPECT_EQ(lines[2], "Total SSE: not measured");
    EXPECT_EQ(lines[5], "Misses: 4.00");
}

TEST(StatusOfState, DrawsTheNetworkInPlace)
{
    NetworkState state;
    state.EpochCount = 1234;
    state.TotalSSE = 1500.5;
    state.NumTargets = 40;
    state.HitCount = 38;
    const RunStatus status = StatusOfState(state);
    const StatusLines boxes = Lines(status);
    EXPECT_EQ(boxes[1], "Epochs: 1234");
    EXPECT_EQ(boxes[2], "Total SSE: 1,500.50");
    EXPECT_EQ(boxes[3], "");
    EXPECT_EQ(status.ChangeJudgement, Judgement::Neutral);
    EXPECT_EQ(boxes[4], "  Hits: 38.00");
    EXPECT_EQ(status.HitsJudgement, Judgement::Bad);
    EXPECT_EQ(boxes[5], "Misses: 2.00");
    state.HitCount = 40;
    EXPECT_EQ(StatusOfState(state).HitsJudgement, Judgement::Good);
}

// --- The run's curve -----------------------------------------------------------

std::vector<CurvePoint> Curve(std::initializer_list<std::pair<std::int64_t, double>> points)
{
    std::vector<CurvePoint> curve;
    for (const auto& [epoch, sse] : points) curve.push_back({epoch, sse});
    return curve;
}

TEST(TrainingRunCurve, HoldsEpochZeroEveryPrintoutAndTheEnd)
{
    NetworkState state = ExclusiveOr(250, 100);
    const Reference reference = PlainLoop(state, 250);
    ErrorCurve curve;
    TrainingRun run(state, &curve);
    RunToEnd(run);
    EXPECT_EQ(curve.Points(),
              Curve({{0, reference.Untrained},
                     {100, reference.SSE[100]},
                     {200, reference.SSE[200]},
                     {250, reference.SSE[250]}}));
}

// The history holds epoch 300 twice; the curve once.
TEST(TrainingRunCurve, RunEndingOnAPrintoutHoldsItsLastEpochOnce)
{
    NetworkState state = ExclusiveOr(300, 100);
    const Reference reference = PlainLoop(state, 300);
    ErrorCurve curve;
    TrainingRun run(state, &curve);
    RunToEnd(run);
    EXPECT_EQ(curve.Points(),
              Curve({{0, reference.Untrained},
                     {100, reference.SSE[100]},
                     {200, reference.SSE[200]},
                     {300, reference.SSE[300]}}));
}

TEST(TrainingRunCurve, ContinuedRunExtendsAndFreshStartBeginsAfresh)
{
    NetworkState state = ExclusiveOr(100, 40);
    const Reference reference = PlainLoop(state, 150);
    ErrorCurve curve;
    TrainingRun first(state, &curve);
    RunToEnd(first);

    state.FreshStart = false;
    state.MaxEpochs = state.EpochCount + 50;
    TrainingRun second(state, &curve);
    RunToEnd(second);
    EXPECT_EQ(curve.Points(),
              Curve({{0, reference.Untrained},
                     {40, reference.SSE[40]},
                     {80, reference.SSE[80]},
                     {100, reference.SSE[100]},
                     {140, reference.SSE[140]},
                     {150, reference.SSE[150]}}));

    state.FreshStart = true;
    state.MaxEpochs = 30;
    state.PrintInterval = 20;
    TrainingRun fresh(state, &curve);
    RunToEnd(fresh);
    ASSERT_EQ(curve.Points().size(), 3u);
    EXPECT_EQ(curve.First().Epoch, 0);
    EXPECT_EQ(curve.Points()[1].Epoch, 20);
    EXPECT_EQ(curve.Last(), (CurvePoint{30, state.TotalSSE}));
}

// A curve of another network given to a continued run is first made the
// record of the network in place.
TEST(TrainingRunCurve, ContinuedRunOverAStaleCurveStartsFromTheHistory)
{
    NetworkState state = ExclusiveOr(100, 40);
    const Reference reference = PlainLoop(state, 150);
    TrainingRun first(state);
    RunToEnd(first);

    ErrorCurve curve;
    curve.Add(0, 99);
    curve.Add(500, 98);
    state.FreshStart = false;
    state.MaxEpochs = state.EpochCount + 50;
    TrainingRun second(state, &curve);
    RunToEnd(second);
    EXPECT_EQ(curve.Points(),
              Curve({{0, reference.Untrained},
                     {40, reference.SSE[40]},
                     {80, reference.SSE[80]},
                     {100, reference.SSE[100]},
                     {140, reference.SSE[140]},
                     {150, reference.SSE[150]}}));
}

TEST(RebuildCurve, FollowsTheStateAndItsHistory)
{
    NetworkState state = ExclusiveOr(250, 100);
    const Reference reference = PlainLoop(state, 250);
    TrainingRun run(state);
    RunToEnd(run);
    ErrorCurve curve;
    EXPECT_FALSE(CurveFollowsState(state, curve));
    RebuildCurve(state, curve);
    EXPECT_TRUE(CurveFollowsState(state, curve));
    EXPECT_EQ(curve.Points(),
              Curve({{0, reference.Untrained},
                     {100, reference.SSE[100]},
                     {200, reference.SSE[200]},
                     {250, reference.SSE[250]}}));

    // History rows beyond the epoch count (a network put back to epoch 0) are
    // not the network's; at epoch 0 only its own SSE is.
    state.EpochCount = 0;
    state.TotalSSE = 1.25;
    RebuildCurve(state, curve);
    EXPECT_EQ(curve.Points(), Curve({{0, 1.25}}));

    // A network left unmeasured by a fault has no curve.
    state.TotalSSE = std::numeric_limits<double>::quiet_NaN();
    RebuildCurve(state, curve);
    EXPECT_TRUE(curve.Empty());
    EXPECT_TRUE(CurveFollowsState(state, curve));
}

}   // namespace
}   // namespace tolvane
