// The settings check before a run: each refusal with its message, title and
// the box it writes back, the run-time error report, and what an accepted
// check writes into the state.

#include "SettingsCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace tolvane {
namespace {

// The boxes are filled by position, so a change to the order of the fields in SettingsBoxes moves
// these texts into other boxes without a compile error. The tests start from this set and
// overwrite just the boxes they are about.
SettingsBoxes Defaults() { return {true, true, "1000", "100", "0.01", "0.50", "2"}; }

// The sizes have to be set before DimensionLayers, which builds the layers from them. NumHidden 3
// and HitCriterion 0.05 differ on purpose from what Defaults() holds, so a check that took over
// the boxes when it should not shows up in the state.
NetworkState Problem(bool freshStart, int epochCount = 0)
{
    NetworkState state;
    state.NumInputs = 2;
    state.NumHidden = 3;
    state.NumOutputs = 1;
    state.NumPatterns = 4;
    state.NumTargets = 4;
    DimensionLayers(state);
    state.HitCriterion = 0.05;
    state.FreshStart = freshStart;
    state.EpochCount = epochCount;
    return state;
}

struct RefusalCase {
    const char* Name;
    bool FreshStart;
    int EpochCount;
    // Edit and Expect are plain function pointers, so the lambdas given for them cannot capture
    // anything.
    void (*Edit)(SettingsBoxes&);
    const char* Message;
    const char* Title;
    // Applied on top of Edit, so a case names just the box the check rewrites; the other boxes
    // must come back exactly as they were typed.
    void (*Expect)(SettingsBoxes&);   // the boxes afterwards, starting from the edited ones
};

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, SayWhyAndWriteTheBoxBack)
{
    const RefusalCase& c = GetParam();
    NetworkState state = Problem(c.FreshStart, c.EpochCount);
    SettingsBoxes boxes = Defaults();
    c.Edit(boxes);
    // The copy is taken after Edit and before the call, so the comparison below also catches a box
    // that was changed without need.
    SettingsBoxes expected = boxes;
    c.Expect(expected);

    const SettingsResult result = ValidateSettings(state, boxes, ".", "someone@example.org");
    EXPECT_EQ(result.Verdict, SettingsVerdict::Refused);
    EXPECT_EQ(result.Message, c.Message);
    EXPECT_EQ(result.Title, c.Title);
    EXPECT_EQ(result.Boxes, expected);
    // The boxes ask for another hidden count than the 3 in the state, so an early rebuild would be
    // seen here.
    EXPECT_EQ(state.NumHidden, 3);   // the network is not rebuilt
    EXPECT_EQ(state.HitCriterion, 0.05);
}

// The box is written back with the nearest usable value or the present one: 40000 epochs between
// printouts becomes 32767, while a bad hidden count returns to the network's 3. Sweeps "0.4" is
// above zero and passes the first test, but rounds to 0 and gets the "at least 1" message instead.
// A continued run adds its epochs to those done: from 2147483600 just 2147483647 - 2147483600 = 47
// are left, so "100" is refused and "47" written.
INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"NoEpochs", true, 0, [](SettingsBoxes& b) { b.Sweeps = "0"; },
                    "Maximum number of training epochs must be greater than zero.", "Maximum Epochs",
                    [](SettingsBoxes& b) { b.Sweeps = "1"; }},
        RefusalCase{"NegativeEpochs", false, 10, [](SettingsBoxes& b) { b.Sweeps = "-5"; },
                    "Maximum number of training epochs must be greater than zero.", "Maximum Epochs",
                    [](SettingsBoxes& b) { b.Sweeps = "1"; }},
        RefusalCase{
            "NoStoppingRule", true, 0, [](SettingsBoxes& b) { b.StopAtMaxEpochs = b.StopOnAllHits = false; },
            "At least one box for method of ending training must be checked.", "No stopping method set",
            [](SettingsBoxes& b) { b.StopAtMaxEpochs = b.StopOnAllHits = true; }},
        RefusalCase{"NegativeRate", true, 0, [](SettingsBoxes& b) { b.LearningRate = "-0.2"; },
                    "Learning rate cannot be negative", "Learning Rate",
                    [](SettingsBoxes& b) { b.LearningRate = "0.10"; }},
        RefusalCase{"NegativeHidden", true, 0, [](SettingsBoxes& b) { b.HiddenUnits = "-1"; },
                    "Number of hidden units cannot be negative.", "Hidden Units",
                    [](SettingsBoxes& b) { b.HiddenUnits = "3"; }},
        RefusalCase{"TooManyHidden", true, 0, [](SettingsBoxes& b) { b.HiddenUnits = "40000"; },
                    "Number of hidden units cannot be more than 32,767.", "Hidden Units",
                    [](SettingsBoxes& b) { b.HiddenUnits = "3"; }},
        RefusalCase{"PrintIntervalZero", true, 0, [](SettingsBoxes& b) { b.PrintSweeps = "0.4"; },
                    "The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval",
                    [](SettingsBoxes& b) { b.PrintSweeps = "1"; }},
        RefusalCase{"PrintIntervalTooLarge", true, 0, [](SettingsBoxes& b) { b.PrintSweeps = "40000"; },
                    "The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval",
                    [](SettingsBoxes& b) { b.PrintSweeps = "32767"; }},
        RefusalCase{"EpochsRoundToNone", true, 0, [](SettingsBoxes& b) { b.Sweeps = "0.4"; },
                    "Maximum number of training epochs must be at least 1.", "Maximum Epochs",
                    [](SettingsBoxes& b) { b.Sweeps = "1"; }},
        RefusalCase{"ContinuePastLastEpoch", false, 2147483600, [](SettingsBoxes& b) { b.Sweeps = "100"; },
                    "A run cannot go past epoch 2,147,483,647.", "Maximum Epochs",
                    [](SettingsBoxes& b) { b.Sweeps = "47"; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A refusal is not wholly free of effects: the rate of 0.1 that goes back into the box as "0.10"
// is also stored in the state, although the verdict is Refused.
TEST(ValidateSettings, NegativeRateStillSetsTheRateItWritesBack)
{
    NetworkState state = Problem(true);
    SettingsBoxes boxes = Defaults();
    boxes.LearningRate = "-1";
    ValidateSettings(state, boxes, ".", "x");
    EXPECT_EQ(state.LearningRate, 0.1);
}

TEST(ValidateSettings, FreshStartTakesEverySetting)
{
    NetworkState state = Problem(true);
    SettingsBoxes boxes = Defaults();
    boxes.HiddenUnits = "5";
    boxes.LearningRate = "0.37";
    boxes.MinError = "0.04";
    boxes.StopOnAllHits = false;
    const SettingsResult result = ValidateSettings(state, boxes, ".", "x");
    ASSERT_EQ(result.Verdict, SettingsVerdict::Accepted);
    EXPECT_EQ(state.NumHidden, 5);
    // Units count from 1 and element 0 is unused, so 5 hidden units need 6 elements.
    EXPECT_EQ(state.HiddenUnits.size(), 6u);
    EXPECT_EQ(state.InputHiddenWeights.LastColumn(), 5);
    EXPECT_EQ(state.HiddenOutputWeights.LastRow(), 5);
    EXPECT_EQ(state.HiddenResponses.LastColumn(), 5);
    EXPECT_EQ(state.LearningRate, 0.37);
    EXPECT_EQ(state.HitCriterion, 0.04);
    EXPECT_EQ(state.PrintInterval, 100);
    EXPECT_EQ(state.MaxEpochs, 1000);
    EXPECT_TRUE(state.StopAtMaxEpochs);
    EXPECT_FALSE(state.StopOnAllHits);
}

// The epochs asked for are added to those already run: "100.5" rounds to 100, and 250 + 100 gives
// 350. The weight set to 0.75 shows that the arrays were not built anew, which would have lost it.
TEST(ValidateSettings, ContinuedRunCountsFurtherEpochsAndKeepsTheNetwork)
{
    NetworkState state = Problem(false, 250);
    state.HiddenOutputWeights(1, 1) = 0.75;
    SettingsBoxes boxes = Defaults();
    boxes.HiddenUnits = "9";   // read only for a fresh network
    boxes.MinError = "";       // keeps the previous criterion
    boxes.Sweeps = "100.5";    // halves round to even
    ASSERT_EQ(ValidateSettings(state, boxes, ".", "x").Verdict, SettingsVerdict::Accepted);
    EXPECT_EQ(state.MaxEpochs, 350);
    EXPECT_EQ(state.NumHidden, 3);
    EXPECT_EQ(state.HiddenOutputWeights(1, 1), 0.75);
    EXPECT_EQ(state.HitCriterion, 0.05);
}

// Both boxes sit exactly on a half with an even number below: 2.5 gives 2 and 10.5 gives 10.
// Rounding halves up would give 3 and 11.
TEST(ValidateSettings, HalvesRoundToEven)
{
    NetworkState state = Problem(true);
    SettingsBoxes boxes = Defaults();
    boxes.HiddenUnits = "2.5";
    boxes.PrintSweeps = "10.5";
    ASSERT_EQ(ValidateSettings(state, boxes, ".", "x").Verdict, SettingsVerdict::Accepted);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.PrintInterval, 10);
}

TEST(ValidateSettings, TextThatIsNotANumberGivesTheErrorReport)
{
    NetworkState state = Problem(true);
    SettingsBoxes boxes = Defaults();
    boxes.PrintSweeps = "ten";
    const SettingsResult result = ValidateSettings(state, boxes, ".", "someone@example.org");
    EXPECT_EQ(result.Verdict, SettingsVerdict::RunTimeError);
    // The lines are parted by a bare carriage return, the fourth argument of the call appears as
    // the address, and the box is named together with the text it held.
    EXPECT_EQ(result.Message,
              "This version of the code has encountered an error.\r"
              "It would be helpful if you could report this error to someone@example.org\r"
              "Please include the following error message as well as\r"
              "where the error occured and what version of windows you are using:\r"
              "The box for the number of epochs between printouts does not hold a number: \"ten\". \r");
    // The unreadable box stops the check before the network is rebuilt, though the box for hidden
    // units holds a good number.
    EXPECT_EQ(state.NumHidden, 3);
}

TEST(ValidateSettings, OutOfMemoryReport)
{
    EXPECT_EQ(OutOfMemoryReport(),
              "Out of memory error: \rPlease try closing some applications and retrying.\r");
}

struct NumberCase {
    const char* Text;
    const char* Separator;
    // Empty when the text must be refused, which keeps a refusal apart from a box that really
    // holds 0.
    std::optional<double> Value;
};

class BoxNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BoxNumbers, ReadLikeTheUserMeantThem)
{
    const NumberCase& c = GetParam();
    // The optionals are compared whole, so a text that should be refused fails the test if it
    // yields a number, and the reverse.
    EXPECT_EQ(BoxNumber(c.Text, c.Separator), c.Value) << '"' << c.Text << '"';
}

// With a comma as separator both "0,5" and "0.5" read as 0.5, so the point works under either
// setting. The whole text must be a number apart from blanks around it: "1.5x" is refused rather
// than cut to 1.5. "inf", "nan" and the overflowing "1e999" are refused as well, so no value that
// is not finite gets through from these forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, BoxNumbers,
    ::testing::Values(NumberCase{"0.50", ".", 0.5}, NumberCase{" 12 ", ".", 12.0}, NumberCase{"+3", ".", 3.0},
                      NumberCase{"-0.25", ".", -0.25}, NumberCase{".5", ".", 0.5},
                      NumberCase{"1e3", ".", 1000.0}, NumberCase{"0,5", ",", 0.5},
                      NumberCase{"0.5", ",", 0.5}, NumberCase{"", ".", std::nullopt},
                      NumberCase{"   ", ".", std::nullopt}, NumberCase{"abc", ".", std::nullopt},
                      NumberCase{"1.5x", ".", std::nullopt}, NumberCase{"inf", ".", std::nullopt},
                      NumberCase{"nan", ".", std::nullopt}, NumberCase{"1e999", ".", std::nullopt},
                      NumberCase{"--1", ".", std::nullopt}));

}   // namespace
}   // namespace tolvane
