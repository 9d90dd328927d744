// The analysis pages' units without widgets: the probe block, the chart's
// bars and labels, and the jittered plot's drawing steps. Expected texts and
// positions are worked out by hand from the rules (single-precision products
// with Python's struct module).

#include "JitterDrawing.h"
#include "NetworkState.h"
#include "ProbeText.h"
#include "SSEChartData.h"

#include <gtest/gtest.h>

#include <algorithm>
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
        {"one output, the signed forms of 0, 0.5 and -1.25",
         ProbedState({0, 1}, {0.5}, {0}, {-1.25}), "1",
         "Pattern: 1\t+.00\t+1.00\t\r\n" + hyphens + "\r\n"
         "Response (A):\t+.50\t\r\n"
         "Desired  (D):\t+.00\t\r\n"
         "Error  (D-A):\t-1.25\t\r\n" + equals + "\r\n"},
        {"two outputs, the pattern number as typed",
         ProbedState({-0.25, 0.125}, {0.731, 0.004}, {1, 0}, {0.269, -0.004}), "01",
         "Pattern: 01\t-.25\t+.13\t\r\n" + hyphens + "\r\n"
         "Response (A):\t+.73\t+.00\t\r\n"
         "Desired  (D):\t+1.00\t+.00\t\r\n"
         // -0.004 keeps its sign: the negative section of the signed form applies
         "Error  (D-A):\t+.27\t-.00\t\r\n" + equals + "\r\n"},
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
    for (const SSEHistoryRow& row : rows) state.SSEHistory[static_cast<std::size_t>(++state.SSEHistoryCount)] = row;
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
        {1, 540, 30, 1},       // a single bar
        {10, 540, 30, 1},      // 54 per bar >= 45
        {20, 540, 30, 2},      // 27 per bar: 2 bars give 54
        {100, 540, 30, 10},    // 5.4 per bar: 5 give 27, 10 give 54
        {2000, 540, 40, 500},  // 0.27 per bar, 60 needed: 200 give 54, 500 give 135
        {7, 540, 400, 10},     // even 5 bars are too narrow: only the first label shows
        {3, 0, 30, 1},         // no plot width known
    };
    for (const StepCase& c : cases)
        EXPECT_EQ(LabelStep(c.bars, c.plotWidth, c.labelWidth), c.step) << c.bars << " bars";
}

TEST(SSEChartData, OutlinesOnlyOnBarsTwoPixelsWide)
{
    EXPECT_TRUE(BarsKeepOutlines(270, 540));    // exactly 2 px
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
    const std::pair<float, double> cases[] = {{0.0f, 0},        {0.0625f, 62},  {0.1875f, 188},
                                              {0.3125f, 312},   {0.5f, 500},    {0.00051f, 1},
                                              {1.0f - 0x1p-24f, 1000}};
    for (const auto& [r, y] : cases) EXPECT_EQ(JitterY(r), y) << r;
}

TEST(Jitter, AcrossIsAThousandTimesTheActivityInSinglePrecision)
{
    const std::pair<double, double> cases[] = {
        {0, 0}, {0.5, 500}, {1, 1000}, {0.25, 250}, {1.0 / 3, 333.3333435058594}, {0.123456789, 123.45679473876953}};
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
    EXPECT_EQ(std::count_if(added.begin(), added.end(), [](const DrawingOp& op) { return op.kind == K::Clear; }),
              0);
    // The second press draws unit 2's activities, in pattern order, 25 times.
    const std::vector<DrawingOp> second(added.end() - 100, added.end());
    for (std::size_t i = 0; i < second.size(); ++i)
        EXPECT_EQ(second[i].x1, (std::vector<double>{0, 1000, 250, 750})[i % 4]);
}

}   // namespace
}   // namespace tolvane
