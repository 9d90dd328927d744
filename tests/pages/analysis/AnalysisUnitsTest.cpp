// The analysis pages' units without widgets: the probe block, the chart's
// bars and labels, and the jittered plot's drawing steps. Expected texts and
// positions are worked out by hand from the rules (single-precision products
// with Python's struct module).

#include "ActivityBands.h"
#include "DecisionSurface.h"
#include "JitterDrawing.h"
#include "NetworkState.h"
#include "ProbeText.h"
#include "PublicStuff.h"
#include "SSEChartData.h"
#include "WeightSquares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Two inputs, one or two outputs, the first pattern's values as given and the
// unit records as a forward pass would leave them.
NetworkState ProbedState(std::vector<double> inputs, std::vector<double> activities,
                         std::vector<double> desired, std::vector<double> errors)
{
    NetworkState state;
    state.NumInputs = static_cast<int>(inputs.size());
    state.NumOutputs = static_cast<int>(activities.size());
    state.NumPatterns = 1;
    state.InputPatterns.Dimension(1, state.NumInputs);
    state.DesiredOutputs.Dimension(1, state.NumOutputs);
    DimensionLayer(state.OutputUnits, state.NumOutputs);
    for (int i = 1; i <= state.NumInputs; ++i) state.InputPatterns(1, i) = inputs[i - 1];
    for (int o = 1; o <= state.NumOutputs; ++o) {
        state.DesiredOutputs(1, o) = desired[o - 1];
        state.OutputUnits[o].Activity = activities[o - 1];
        state.OutputUnits[o].ErrorTerm = errors[o - 1];
    }
    return state;
}

struct ProbeCase {
    const char* name;
    NetworkState state;
    const char* typed;
    std::string expected;
};

TEST(ProbeBlock, IsTheDescribedTextValueByValue)
{
    const std::string hyphens = "---------------";
    const std::string equals = "=============================================";
    const ProbeCase cases[] = {
        {"one output, the signed forms of 0, 0.5 and -1.25", ProbedState({0, 1}, {0.5}, {0}, {-1.25}), "1",
         "Pattern: 1\t+.00\t+1.00\t\r\n" + hyphens
             + "\r\n"
               "Response (A):\t+.50\t\r\n"
               "Desired  (D):\t+.00\t\r\n"
               "Error  (D-A):\t-1.25\t\r\n"
             + equals + "\r\n"},
        {"two outputs, the pattern number as typed",
         ProbedState({-0.25, 0.125}, {0.731, 0.004}, {1, 0}, {0.269, -0.004}), "01",
         "Pattern: 01\t-.25\t+.13\t\r\n" + hyphens
             + "\r\n"
               "Response (A):\t+.73\t+.00\t\r\n"
               "Desired  (D):\t+1.00\t+.00\t\r\n"
               // -0.004 keeps its sign: the negative section of the signed form applies
               "Error  (D-A):\t+.27\t-.00\t\r\n"
             + equals + "\r\n"},
    };
    for (const ProbeCase& c : cases) EXPECT_EQ(ProbeBlock(c.state, 1, c.typed), c.expected) << c.name;
}

TEST(ProbeBlock, UsesTheSystemsDecimalSeparator)
{
    const NetworkState state = ProbedState({0.5}, {0.5}, {1}, {0.5});
    EXPECT_NE(ProbeBlock(state, 1, "1", ",").find("Response (A):\t+,50\t\r\n"), std::string::npos);
}

TEST(ProbeBlock, PrintTitleNamesThePatternFile)
{
    EXPECT_EQ(ProbePrintTitle("xor.net"), "Results Of Testing Distributed Memory On xor.net");
}

NetworkState WithHistory(std::vector<SSEHistoryRow> rows)
{
    NetworkState state;
    for (const SSEHistoryRow& row : rows)
        state.SSEHistory[static_cast<std::size_t>(++state.SSEHistoryCount)] = row;
    return state;
}

TEST(SSEChartData, OneBarPerHistoryRowInOrder)
{
    const SSEChartData data = ChartDataOf(WithHistory({{0, 1.0202}, {100, 0.5}, {1500, 1.0 / 3}}));
    EXPECT_EQ(data.Labels, (std::vector<std::string>{"0", "100", "1500"}));
    // The third value as its 15-digit general form reads back.
    EXPECT_EQ(data.Values, (std::vector<double>{1.0202, 0.5, 0.333333333333333}));
}

TEST(SSEChartData, EmptyAndFullHistories)
{
    EXPECT_TRUE(ChartDataOf(NetworkState{}).Labels.empty());
    NetworkState full;
    for (int r = 1; r <= SSEHistoryRows; ++r) full.SSEHistory[r] = {100.0 * (r - 1), 1.0 / r};
    full.SSEHistoryCount = SSEHistoryRows;
    const SSEChartData data = ChartDataOf(full);
    ASSERT_EQ(data.Labels.size(), 2000u);
    EXPECT_EQ(data.Labels.back(), "199900");
    EXPECT_EQ(data.Values[1], 0.5);
}

struct StepCase {
    int bars;
    double plotWidth;
    double labelWidth;
    int step;
};

TEST(SSEChartData, LabelStepLeavesRoomBetweenLabels)
{
    // Room per bar is plotWidth / bars; a label needs 1.5 x its width.
    const StepCase cases[] = {
        {1, 540, 30, 1},        // a single bar
        {10, 540, 30, 1},       // 54 per bar >= 45
        {20, 540, 30, 2},       // 27 per bar: 2 bars give 54
        {100, 540, 30, 10},     // 5.4 per bar: 5 give 27, 10 give 54
        {2000, 540, 40, 500},   // 0.27 per bar, 60 needed: 200 give 54, 500 give 135
        {7, 540, 400, 10},      // even 5 bars are too narrow: only the first label shows
        {3, 0, 30, 1},          // no plot width known
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(LabelStep(c.bars, c.plotWidth, c.labelWidth), c.step) << c.bars << " bars";
}

TEST(SSEChartData, OutlinesOnlyOnBarsTwoPixelsWide)
{
    EXPECT_TRUE(BarsKeepOutlines(270, 540));   // exactly 2 px
    EXPECT_FALSE(BarsKeepOutlines(271, 540));
    EXPECT_FALSE(BarsKeepOutlines(2000, 540));
    EXPECT_FALSE(BarsKeepOutlines(0, 540));
}

TEST(SSEChartData, RepeatedEpochsGetDistinctLabelsThatLookTheSame)
{
    const std::string zw = "\xE2\x80\x8B";   // ZERO WIDTH SPACE in UTF-8
    EXPECT_EQ(DistinctLabels({"0", "100", "200", "200"}),
              (std::vector<std::string>{"0", "100", "200", "200" + zw}));
    EXPECT_EQ(DistinctLabels({"5", "5", "5"}), (std::vector<std::string>{"5", "5" + zw, "5" + zw + zw}));
    EXPECT_TRUE(DistinctLabels({}).empty());
}

TEST(SSEChartData, BarSpanLeavesFourPixelsBeforeTheFirstBarAndAfterTheLast)
{
    // 2,000 bars on 540 pixels: 4 pixels are 4 x 2000 / 540 bars.
    const BarSpan full = BarSpanOf(2000, 540);
    EXPECT_DOUBLE_EQ(full.Min, -0.5 - 8000.0 / 540);
    EXPECT_DOUBLE_EQ(full.Max, 1999.5 + 8000.0 / 540);
    const BarSpan one = BarSpanOf(1, 400);
    EXPECT_DOUBLE_EQ(one.Min, -0.51);
    EXPECT_DOUBLE_EQ(one.Max, 0.51);
}

struct ScaleCase {
    const char* name;
    std::vector<double> values;
    std::vector<double> ticks;
    double top;
};

void PrintTo(const ScaleCase& c, std::ostream* out) { *out << c.name; }

class ValueScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ValueScaleTest, RoundStepsFromZeroPastTheLargestValue)
{
    const ScaleCase& c = GetParam();
    const ValueScale scale = ValueScaleOf(c.values);
    ASSERT_EQ(scale.Ticks.size(), c.ticks.size());
    for (std::size_t k = 0; k < c.ticks.size(); ++k) EXPECT_DOUBLE_EQ(scale.Ticks[k], c.ticks[k]) << k;
    EXPECT_DOUBLE_EQ(scale.Top, c.top);
    EXPECT_TRUE(std::isfinite(scale.Top));
}

constexpr double Largest = std::numeric_limits<double>::max();
constexpr double Smallest = std::numeric_limits<double>::denorm_min();

// Steps worked out by hand: a fifth of the largest value, rounded up to 1, 2
// or 5 times a power of ten; the axis ends a twentieth above the last tick.
INSTANTIATE_TEST_SUITE_P(
    SSEChartData, ValueScaleTest,
    testing::Values(
        // 2.5 / 5 = 0.5: ticks to 2.5, axis to 2.625.
        ScaleCase{"Small", {2.5, 1.5, 0.75, 0.75}, {0, 0.5, 1, 1.5, 2, 2.5}, 2.625},
        // 0.7 / 5 = 0.14 rounds up to 0.2; the first tick at or above 0.7 is 0.8.
        ScaleCase{"BetweenSteps", {0.7, 0.1}, {0, 0.2, 0.4, 0.6, 0.8}, 0.84},
        // 2E+21 / 5 = 4E+20 rounds up to 5E+20.
        ScaleCase{"Huge", {4e20, 8e20, 1.2e21, 1.6e21, 2e21}, {0, 5e20, 1e21, 1.5e21, 2e21}, 2.1e21},
        // A fifth of the largest double rounds up to 5E+307; 2E+308 is beyond
        // the doubles, so the ticks stop below the largest value and the axis
        // ends at it.
        ScaleCase{"LargestDouble", {Largest, 1e308}, {0, 5e307, 1e308, 1.5e308}, Largest},
        // Nothing above 0: the scale of 1 (a fifth is 0.2).
        ScaleCase{"AllZero", {0, 0}, {0, 0.2, 0.4, 0.6, 0.8, 1}, 1.05},
        // A fifth of the smallest double is no double: one tick at the value.
        ScaleCase{"SmallestDouble", {Smallest}, {0, Smallest}, Smallest}),
    [](const testing::TestParamInfo<ScaleCase>& info) { return std::string(info.param.name); });

TEST(Jitter, HeightsRoundHalvesToEven)
{
    // r = 1/16, 3/16, 5/16 give 62.5, 187.5, 312.5 exactly.
    const std::pair<float, double> cases[] = {
        {0.0f, 0},   {0.0625f, 62}, {0.1875f, 188},         {0.3125f, 312},
        {0.5f, 500}, {0.00051f, 1}, {1.0f - 0x1p-24f, 1000}};
    for (const auto& [r, y] : cases) EXPECT_EQ(JitterY(r), y) << r;
}

TEST(Jitter, AcrossIsAThousandTimesTheActivityInSinglePrecision)
{
    const std::pair<double, double> cases[] = {{0, 0},
                                               {0.5, 500},
                                               {1, 1000},
                                               {0.25, 250},
                                               {1.0 / 3, 333.3333435058594},
                                               {0.123456789, 123.45679473876953}};
    for (const auto& [activity, x] : cases) EXPECT_EQ(JitterX(activity), x) << activity;
}

// Four patterns, two hidden units: unit 1 at 0.5 throughout, unit 2 at the
// two ends and the two inner ticks.
NetworkState HiddenState()
{
    NetworkState state;
    state.NumPatterns = 4;
    state.NumHidden = 2;
    state.HiddenResponses.Dimension(4, 2);
    const double unit2[] = {0, 1, 0.25, 0.75};
    for (int p = 1; p <= 4; ++p) {
        state.HiddenResponses(p, 1) = 0.5;
        state.HiddenResponses(p, 2) = unit2[p - 1];
    }
    state.Random.PinSeed(7);
    return state;
}

std::vector<DrawingOp> PointsOf(const std::vector<DrawingOp>& ops)
{
    std::vector<DrawingOp> points;
    std::copy_if(ops.begin(), ops.end(), std::back_inserter(points),
                 [](const DrawingOp& op) { return op.kind == DrawingOp::Kind::Point; });
    return points;
}

using K = DrawingOp::Kind;

TEST(Jitter, NewPlotDrawsTitleAxisTicksLabelsThenOneDotPerPattern)
{
    NetworkState state = HiddenState();
    RecordingSurface surface;
    DrawNewPlot(surface, state, 1, "1");
    const std::vector<DrawingOp> head{
        {K::TopLeft, -250, -500, 0, 0, {}},
        {K::Clear, 0, 0, 0, 0, {}},
        {K::TextPosition, -125, -450, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "Jittered Density Plot Of Hidden Unit 1 Activities"},
        {K::Line, 0, -5, 1000, -5, {}},
        {K::Line, 0, -51, 0, -1, {}},
        {K::Line, 250, -51, 250, -1, {}},
        {K::Line, 500, -51, 500, -1, {}},
        {K::Line, 750, -51, 750, -1, {}},
        {K::Line, 1000, -51, 1000, -1, {}},
        {K::TextPosition, -40, -190, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "0.0"},
        {K::TextPosition, 210, -190, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "0.25"},
        {K::TextPosition, 460, -190, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "0.50"},
        {K::TextPosition, 710, -190, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "0.75"},
        {K::TextPosition, 960, -190, 0, 0, {}},
        {K::Text, 0, 0, 0, 0, "1.00"},
    };
    const std::vector<DrawingOp>& ops = surface.Ops();
    ASSERT_EQ(ops.size(), head.size() + 4);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), ops.begin()));
    // A unit at 0.5 for every pattern: one band at x = 500, heights whole
    // numbers from 0 to 1000 drawn from the state's generator in order.
    RandomGenerator same;
    same.PinSeed(7);
    for (const DrawingOp& point : PointsOf(ops)) {
        EXPECT_EQ(point.x1, 500);
        const double r1000 = static_cast<double>(same.Next()) * 1000;
        EXPECT_LE(std::abs(point.y1 - r1000), 0.5);
        EXPECT_EQ(point.y1, std::floor(point.y1));
    }
}

TEST(Jitter, EndActivitiesFallOnTheEndTicks)
{
    NetworkState state = HiddenState();
    RecordingSurface surface;
    DrawNewPlot(surface, state, 2, "2");
    const std::vector<DrawingOp> points = PointsOf(surface.Ops());
    ASSERT_EQ(points.size(), 4u);
    const double expected[] = {0, 1000, 250, 750};
    for (std::size_t p = 0; p < 4; ++p) EXPECT_EQ(points[p].x1, expected[p]);
}

TEST(Jitter, DarkenAddsTwentyFiveDotsPerPatternWithoutClearing)
{
    NetworkState state = HiddenState();
    RecordingSurface surface;
    DrawNewPlot(surface, state, 1, "1");
    const std::size_t afterPlot = surface.Ops().size();
    DarkenPlot(surface, state, 1);
    DarkenPlot(surface, state, 2);
    const std::vector<DrawingOp> added(surface.Ops().begin() + static_cast<std::ptrdiff_t>(afterPlot),
                                       surface.Ops().end());
    EXPECT_EQ(PointsOf(added).size(), 2u * 25 * 4);
    EXPECT_EQ(
        std::count_if(added.begin(), added.end(), [](const DrawingOp& op) { return op.kind == K::Clear; }),
        0);
    // The second press draws unit 2's activities, in pattern order, 25 times.
    const std::vector<DrawingOp> second(added.end() - 100, added.end());
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].x1, (std::vector<double>{0, 1000, 250, 750})[i % 4]);
}

// Bands worked out by hand: sort, split where neighbours lie more than the
// gap apart. Values are exact in binary, so a gap "at the width" is exactly it.
struct BandCase {
    const char* name;
    std::vector<double> activities;
    double gap;
    std::vector<ActivityBand> bands;
};

void PrintTo(const BandCase& c, std::ostream* out) { *out << c.name; }

class BandRuleTest : public testing::TestWithParam<BandCase> {};

TEST_P(BandRuleTest, SplitsWhereNeighboursLieMoreThanTheGapApart)
{
    const BandCase& c = GetParam();
    EXPECT_EQ(FindBands(c.activities, c.gap), c.bands);
}

INSTANTIATE_TEST_SUITE_P(
    Bands, BandRuleTest,
    testing::Values(
        BandCase{"NoPatterns", {}, 0.1, {}},
        BandCase{"TiesWithNoGapAreOneBand", {0.5, 0.5, 0.5}, 0, {{0.5, 0.5, {1, 2, 3}}}},
        BandCase{"CloseActivitiesAreOneBand", {0.25, 0.125, 0.375}, 0.125, {{0.125, 0.375, {1, 2, 3}}}},
        BandCase{"EveryPatternItsOwnBand",
                 {0.875, 0.125, 0.5},
                 0.25,
                 {{0.125, 0.125, {2}}, {0.5, 0.5, {3}}, {0.875, 0.875, {1}}}},
        // 0.25 - 0 is the width itself: no split; 0.75 - 0.25 is more.
        BandCase{"GapOfExactlyTheWidthDoesNotSplit",
                 {0, 0.25, 0.75},
                 0.25,
                 {{0, 0.25, {1, 2}}, {0.75, 0.75, {3}}}},
        BandCase{"GapJustOverTheWidthSplits",
                 {0, std::nextafter(0.25, 1.0)},
                 0.25,
                 {{0, 0, {1}}, {std::nextafter(0.25, 1.0), std::nextafter(0.25, 1.0), {2}}}},
        // Patterns inside a band by number, whatever their order of activity.
        BandCase{"TiesSplitTogetherAndListByNumber",
                 {0.5, 0, 0.5, 0, 0.0625},
                 0.125,
                 {{0, 0.0625, {2, 4, 5}}, {0.5, 0.5, {1, 3}}}},
        BandCase{"NegativeWidthSplitsEvenTies", {0.5, 0.5}, -1, {{0.5, 0.5, {1}}, {0.5, 0.5, {2}}}}));

TEST(Bands, DefaultGapIsATenthOfTheSpread)
{
    EXPECT_EQ(DefaultBandGap({}), 0);
    EXPECT_EQ(DefaultBandGap({0.5, 0.5}), 0);
    EXPECT_EQ(DefaultBandGap({0.75, 0.25, 0.5}), 0.05);
    // Two clusters near 0 and 1 with a little spread inside each: two bands.
    const std::vector<double> clusters{0.02, 0.97, 0.0, 1.0, 0.04, 0.95};
    const std::vector<ActivityBand> bands = FindBands(clusters, DefaultBandGap(clusters));
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].patterns, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(bands[1].patterns, (std::vector<int>{2, 4, 6}));
}

TEST(Bands, TableListsEachPatternsInputsAndDesiredOutputs)
{
    NetworkState state;
    state.NumInputs = 2;
    state.NumOutputs = 1;
    state.NumPatterns = 3;
    state.InputPatterns.Dimension(3, 2);
    state.DesiredOutputs.Dimension(3, 1);
    const double inputs[3][2] = {{0, 1}, {1, 0.5}, {-2, 1e-7}};
    for (int p = 1; p <= 3; ++p) {
        state.InputPatterns(p, 1) = inputs[p - 1][0];
        state.InputPatterns(p, 2) = inputs[p - 1][1];
        state.DesiredOutputs(p, 1) = p == 2 ? 1 : 0;
    }
    const std::vector<ActivityBand> bands{{0.1, 0.2, {1, 3}}, {0.9, 0.9, {2}}};
    const TextTable table = BandTable(bands, state);
    const TextTable expected{{"Band", "From", "To", "Pattern", "Input 1", "Input 2", "Desired Output 1"},
                             {"1", "0.1", "0.2", "1", "0", "1", "0"},
                             {"1", "0.1", "0.2", "3", "-2", "1e-07", "0"},
                             {"2", "0.9", "0.9", "2", "1", "0.5", "1"}};
    EXPECT_EQ(table, expected);
    EXPECT_EQ(JoinTable({{"a", "b"}, {"1", "2"}}, ','), "a,b\r\n1,2\r\n");
    EXPECT_EQ(JoinTable({{"a", "b"}}, '\t'), "a\tb\r\n");
}

TEST(Bands, ExactTextReadsBackAsTheSameValue)
{
    for (const double value : {0.1, 1.0 / 3, 0.73105857863000490, 1e-300, -0.0, 1e300}) {
        const std::string text = ExactText(value);
        double back = 1;
        const auto read = std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(read.ptr, text.data() + text.size()) << text;
        EXPECT_EQ(back, value) << text;
        EXPECT_EQ(text.find(','), std::string::npos) << text;
    }
}

// One output, two hidden units, two inputs, direct connections; values set
// by hand, the largest size 4, so a square's side is sqrt(|v| / 4).
NetworkState HandSetWeights()
{
    NetworkState state;
    state.NumOutputs = 1;
    state.NumHidden = 2;
    state.NumInputs = 2;
    state.DirectConnections = true;
    DimensionLayer(state.OutputUnits, 1);
    DimensionLayer(state.HiddenUnits, 2);
    state.HiddenOutputWeights.Dimension(2, 1);
    state.InputOutputWeights.Dimension(2, 1);
    state.InputHiddenWeights.Dimension(2, 2);
    state.OutputUnits[1].Threshold = -1;
    state.HiddenOutputWeights(1, 1) = 4;
    state.HiddenOutputWeights(2, 1) = -0.25;
    state.InputOutputWeights(1, 1) = 0;
    state.InputOutputWeights(2, 1) = 1;
    state.HiddenUnits[1].Threshold = 0.5;
    state.HiddenUnits[2].Threshold = -2;
    state.InputHiddenWeights(1, 1) = 0.04;
    state.InputHiddenWeights(1, 2) = -4;
    state.InputHiddenWeights(2, 1) = 2.25;
    state.InputHiddenWeights(2, 2) = 0.01;
    return state;
}

TEST(WeightSquares, HandSetWeightsGiveTheirSquaresUnderTheReportsLabels)
{
    const std::vector<WeightTable> tables = WeightTables(HandSetWeights());
    ASSERT_EQ(tables.size(), 3u);
    EXPECT_EQ(tables[0].rowLabels, (std::vector<std::string>{"Bias", "HID 1", "HID 2"}));
    EXPECT_EQ(tables[0].columnLabels, (std::vector<std::string>{"Out 1"}));
    EXPECT_EQ(tables[1].rowLabels, (std::vector<std::string>{"Bias", "IN 1", "IN 2"}));
    EXPECT_EQ(tables[2].rowLabels, (std::vector<std::string>{"Bias", "INP 1", "INP 2"}));
    EXPECT_EQ(tables[2].columnLabels, (std::vector<std::string>{"Hid 1", "Hid 2"}));
    // sqrt(1/4) = 0.5, sqrt(4/4) = 1, sqrt(0.25/4) = 0.25.
    EXPECT_EQ(tables[0].squares,
              (std::vector<WeightSquare>{{0, 0, -1, 0.5}, {1, 0, 4, 1}, {2, 0, -0.25, 0.25}}));
    EXPECT_EQ(tables[1].squares, (std::vector<WeightSquare>{{0, 0, -1, 0.5}, {1, 0, 0, 0}, {2, 0, 1, 0.5}}));
    // sqrt(0.5/4), sqrt(2/4); sqrt(0.04/4) = 0.1, 1; sqrt(2.25/4) = 0.75, sqrt(0.01/4) = 0.05.
    const std::vector<WeightSquare>& hidden = tables[2].squares;
    ASSERT_EQ(hidden.size(), 6u);
    const double sides[] = {std::sqrt(0.125), std::sqrt(0.5), 0.1, 1, 0.75, 0.05};
    const double values[] = {0.5, -2, 0.04, -4, 2.25, 0.01};
    for (std::size_t k = 0; k < 6; ++k) {
        EXPECT_EQ(hidden[k].row, static_cast<int>(k / 2));
        EXPECT_EQ(hidden[k].column, static_cast<int>(k % 2));
        EXPECT_EQ(hidden[k].value, values[k]);
        EXPECT_DOUBLE_EQ(hidden[k].side, sides[k]) << k;
    }
}

TEST(WeightSquares, NoDirectTableWithoutDirectConnectionsNoHiddenTableWithoutHiddenUnits)
{
    NetworkState state = HandSetWeights();
    state.DirectConnections = false;
    EXPECT_EQ(WeightTables(state).size(), 2u);
    state.NumHidden = 0;
    const std::vector<WeightTable> tables = WeightTables(state);
    ASSERT_EQ(tables.size(), 1u);
    EXPECT_EQ(tables[0].rowLabels, (std::vector<std::string>{"Bias"}));
    // The output threshold alone is the largest size: it fills its cell.
    EXPECT_EQ(tables[0].squares, (std::vector<WeightSquare>{{0, 0, -1, 1}}));
}

TEST(WeightSquares, SideOfZeroNetworksAndValuesThatAreNoNumbers)
{
    EXPECT_EQ(SquareSide(0, 0), 0);
    EXPECT_EQ(SquareSide(-9, 9), 1);
    EXPECT_EQ(SquareSide(std::numeric_limits<double>::quiet_NaN(), 1), 1);
    EXPECT_EQ(SquareSide(-std::numeric_limits<double>::infinity(), 1), 1);
}

// The exclusive-or network of HandSetWeights' sizes less direct connections,
// with four patterns on the corners of the unit square.
NetworkState XorWithHandSetWeights()
{
    NetworkState state = HandSetWeights();
    state.DirectConnections = false;
    state.NumPatterns = 4;
    state.NumTargets = 4;
    state.InputPatterns.Dimension(4, 2);
    state.DesiredOutputs.Dimension(4, 1);
    const double inputs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    for (int p = 1; p <= 4; ++p) {
        state.InputPatterns(p, 1) = inputs[p - 1][0];
        state.InputPatterns(p, 2) = inputs[p - 1][1];
        state.DesiredOutputs(p, 1) = (p == 2 || p == 3) ? 1 : 0;
    }
    state.HiddenResponses.Dimension(4, 2);
    state.OutputResponses.Dimension(4, 1);
    DimensionLayer(state.InputUnits, 2);
    SetLayerUnitType(state, "IntDev", "Out");
    SetLayerUnitType(state, "IntDev", "Hidden");
    return state;
}

// Every grid point against PresentPattern on pattern 1 set to that point, and
// the corners against the responses the post-training page measures.
TEST(DecisionSurface, GridPointsArePresentPatternsResponses)
{
    NetworkState state = XorWithHandSetWeights();
    const SurfaceChoice choice{1, 1, 2, 3, 5};
    const Surface surface = EvaluateSurface(state, choice);
    ASSERT_FALSE(surface.fault);
    ASSERT_EQ(surface.columns, 5);
    ASSERT_EQ(surface.rows, 5);
    const double grid[5] = {0, 0.25, 0.5, 0.75, 1};
    NetworkState probe = state;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 5; ++column) {
            probe.InputPatterns(1, 1) = grid[column];
            probe.InputPatterns(1, 2) = grid[row];
            ASSERT_FALSE(PresentPattern(probe, 1));
            EXPECT_EQ(surface.At(column, row), probe.OutputUnits[1].Activity) << column << ", " << row;
        }
    ASSERT_FALSE(MeasureResponses(state));
    EXPECT_EQ(surface.At(0, 0), state.OutputResponses(1, 1));
    EXPECT_EQ(surface.At(0, 4), state.OutputResponses(2, 1));
    EXPECT_EQ(surface.At(4, 0), state.OutputResponses(3, 1));
    EXPECT_EQ(surface.At(4, 4), state.OutputResponses(4, 1));
    // The state's own patterns are untouched.
    EXPECT_EQ(state.InputPatterns(3, 1), 1);
    EXPECT_EQ(state.InputPatterns(3, 2), 0);
}

// A curve over input 2 with input 1 held at pattern 3's value, 1.
TEST(DecisionSurface, CurveHoldsTheOtherInputsAtThePatternsValues)
{
    NetworkState state = XorWithHandSetWeights();
    const Surface curve = EvaluateSurface(state, SurfaceChoice{1, 2, 0, 3, 3});
    ASSERT_EQ(curve.rows, 1);
    ASSERT_EQ(curve.columns, 3);
    ASSERT_FALSE(MeasureResponses(state));
    EXPECT_EQ(curve.At(0, 0), state.OutputResponses(3, 1));   // (1, 0)
    EXPECT_EQ(curve.At(2, 0), state.OutputResponses(4, 1));   // (1, 1)
}

TEST(DecisionSurface, RangesAndHitLevels)
{
    NetworkState state = XorWithHandSetWeights();
    EXPECT_EQ(InputRange(state, 1).low, 0);
    EXPECT_EQ(InputRange(state, 1).high, 1);
    for (int p = 1; p <= 4; ++p) state.InputPatterns(p, 2) = 3;
    EXPECT_EQ(InputRange(state, 2).low, 2.5);
    EXPECT_EQ(InputRange(state, 2).high, 3.5);
    state.HitCriterion = 0.0625;
    EXPECT_EQ(HitLevels(state), (std::vector<double>{0.25, 0.75}));
    state.HitCriterion = 0;
    EXPECT_TRUE(HitLevels(state).empty());
}

// One logistic output over the two inputs through direct connections alone:
// activity = 1 / (1 + e^-(4x + 4y - 4)), so the activity `level` is reached
// on the straight line x + y = 1 + ln(level / (1 - level)) / 4.
NetworkState StraightBoundary()
{
    NetworkState state = XorWithHandSetWeights();
    state.NumHidden = 0;
    state.DirectConnections = true;
    DimensionLayer(state.HiddenUnits, 0);
    state.InputHiddenWeights.Dimension(2, 0);
    state.HiddenOutputWeights.Dimension(0, 1);
    state.HiddenResponses.Dimension(4, 0);
    state.InputOutputWeights.Dimension(2, 1);
    state.InputOutputWeights(1, 1) = 4;
    state.InputOutputWeights(2, 1) = 4;
    state.OutputUnits[1].Threshold = -4;
    SetLayerUnitType(state, "IntDev", "Out");
    return state;
}

double LineSum(double level) { return 1 + std::log(level / (1 - level)) / 4; }

// Every contour point lies on the line within a tenth of the grid's step, and
// the pieces together are as long as the line's part inside the unit square.
TEST(DecisionSurface, ContoursOfAStraightBoundaryLieOnTheLine)
{
    const NetworkState state = StraightBoundary();
    const Surface surface = EvaluateSurface(state, SurfaceChoice{1, 1, 2, 1, 41});
    ASSERT_FALSE(surface.fault);
    const double step = 1.0 / 40;
    for (const double level : {0.1, 0.5, 0.9}) {
        SCOPED_TRACE(level);
        const double sum = LineSum(level);
        const std::vector<ContourSegment> segments = ContourSegments(surface, level);
        ASSERT_FALSE(segments.empty());
        double length = 0;
        for (const ContourSegment& segment : segments) {
            for (const ContourPoint& point : {segment.from, segment.to})
                EXPECT_LE(std::abs(point.x + point.y - sum) / std::sqrt(2.0), step / 10)
                    << point.x << ", " << point.y;
            length += std::hypot(segment.to.x - segment.from.x, segment.to.y - segment.from.y);
        }
        // x + y = sum crosses the unit square over min(sum, 2 - sum) * sqrt(2).
        EXPECT_NEAR(length, std::min(sum, 2 - sum) * std::sqrt(2.0), step / 10);
    }
}

// Hand-made cells: the crossing sits where the values say, linearly between
// two grid points; a saddle keeps apart the corners its centre differs from.
TEST(DecisionSurface, ContourCrossingsAndSaddles)
{
    Surface cell;
    cell.x = {0, 2};
    cell.y = {0, 1};
    cell.columns = cell.rows = 2;
    cell.values = {0, 1, 0, 1};   // rising across only: x = 2 * level, up the cell
    std::vector<ContourSegment> segments = ContourSegments(cell, 0.25);
    ASSERT_EQ(segments.size(), 1u);
    const std::vector<double> xs{segments[0].from.x, segments[0].to.x};
    const std::vector<double> ys{std::min(segments[0].from.y, segments[0].to.y),
                                 std::max(segments[0].from.y, segments[0].to.y)};
    EXPECT_EQ(xs, (std::vector<double>{0.5, 0.5}));
    EXPECT_EQ(ys, (std::vector<double>{0, 1}));

    // Lower left and upper right high, the others low. Centre 0.5: at level
    // 0.4 it is high with them, so the two low corners are cut off; at level
    // 0.6 it is low, so the high corners are.
    cell.values = {1, 0, 0, 1};   // row 0: (0,0)=1, (2,0)=0; row 1: (0,1)=0, (2,1)=1
    const auto cutsOff = [](const ContourSegment& segment, double x, double y) {
        // The segment joins the two sides meeting at corner (x, y).
        return (segment.from.x == x || segment.from.y == y) && (segment.to.x == x || segment.to.y == y)
            && !(segment.from.x == x && segment.to.x == x) && !(segment.from.y == y && segment.to.y == y);
    };
    segments = ContourSegments(cell, 0.4);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(cutsOff(segments[0], 2, 0) || cutsOff(segments[1], 2, 0));
    EXPECT_TRUE(cutsOff(segments[0], 0, 1) || cutsOff(segments[1], 0, 1));
    segments = ContourSegments(cell, 0.6);
    ASSERT_EQ(segments.size(), 2u);
    EXPECT_TRUE(cutsOff(segments[0], 0, 0) || cutsOff(segments[1], 0, 0));
    EXPECT_TRUE(cutsOff(segments[0], 2, 1) || cutsOff(segments[1], 2, 1));

    // A value that is no number leaves its cell out; a curve has no contours.
    cell.values = {0, 1, std::numeric_limits<double>::quiet_NaN(), 1};
    EXPECT_TRUE(ContourSegments(cell, 0.5).empty());
    cell.rows = 1;
    cell.values = {0, 1};
    EXPECT_TRUE(ContourSegments(cell, 0.5).empty());
}

}   // namespace
}   // namespace tolvane
