// The settings check before a run: each refusal with its message, title and
// the input it sets back, the run-time error report, and what an accepted
// check writes into the state.

#include "SettingsCheck.h"
#include "WorkflowText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace tolvane {
namespace {

// A box as the page hands it in: the text as typed and the number in it,
// read here by strtod (the page's own reader is tested with the controls).
BoxEntry Typed(const std::string& text)
{
    // strtod stops at the first character it cannot read, so "ten" leaves end on the "t" and gives
    // no number. Empty text leaves end on the closing zero, as a good number does, and needs its
    // own test. The text is handed on in both cases so that a message can quote it.
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0') return {std::nullopt, text};
    return {value, text};
}

// The defaults pass the check, so each test changes only the boxes it is about.
struct Boxes {
    bool StopAtMaxEpochs = true;
    bool StopOnAllHits = true;
    const char* Sweeps = "1000";
    const char* PrintSweeps = "100";
    const char* MinError = "0.01";
    const char* LearningRate = "0.50";
    const char* HiddenUnits = "2";

    SettingsInput Input() const
    {
        // The values are matched by position. The five boxes all come from Typed, so two of them
        // swapped would still compile and would test the wrong box.
        return {StopAtMaxEpochs, StopOnAllHits,       Typed(Sweeps),     Typed(PrintSweeps),
                Typed(MinError), Typed(LearningRate), Typed(HiddenUnits)};
    }
};

NetworkState Problem(bool freshStart, int epochCount = 0)
{
    NetworkState state;
    state.NumInputs = 2;
    state.NumHidden = 3;
    state.NumOutputs = 1;
    state.NumPatterns = 4;
    state.NumTargets = 4;
    // Comes after the sizes, since it dimensions the arrays from them.
    DimensionLayers(state);
    state.HitCriterion = 0.05;
    state.FreshStart = freshStart;
    state.EpochCount = epochCount;
    return state;
}

// One refused check: how the state and boxes start out, and what the user is then told and shown.
struct RefusalCase {
    const char* Name;
    bool FreshStart;
    // Decides the outcome only where the further epochs are added to it, as in
    // ContinuePastLastEpoch.
    int EpochCount;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*Edit)(Boxes&);
    SettingsOutcome Outcome;
    const char* Message;
    const char* Title;
    SettingsBox SetBackBox;
    const char* SetBackText;   // for a number box: what it shows again
};

// GoogleTest finds this by the argument's namespace and prints the case's name in a failure
// instead of the bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.Name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

// Runs one row: the outcome, the input set back and the message are checked first, then that the
// state kept its values.
TEST_P(Refusals, SayWhyAndSetTheInputBack)
{
    const RefusalCase& c = GetParam();
    NetworkState state = Problem(c.FreshStart, c.EpochCount);
    Boxes boxes;
    c.Edit(boxes);
    // Kept in a variable because the message is made from the result together with the same input.
    const SettingsInput input = boxes.Input();

    const SettingsResult result = ValidateSettings(state, input);
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_TRUE(IsRefusal(result.Outcome));
    EXPECT_EQ(result.Box, c.SetBackBox);
    // The stopping rules are check boxes, so there is no text to compare for them.
    if (c.SetBackBox != SettingsBox::StoppingRules) { EXPECT_EQ(SetBackText(result, {}), c.SetBackText); }
    const SettingsMessage message = SettingsMessageOf(result, input, "someone@example.org");
    EXPECT_FALSE(message.RunTimeError);
    EXPECT_EQ(message.Text, c.Message);
    EXPECT_EQ(message.Title, c.Title);
    EXPECT_EQ(state.NumHidden, 3);   // the network is not rebuilt
    // The box holds 0.01, so 0.05 shows that the refused check did not take it.
    EXPECT_EQ(state.HitCriterion, 0.05);
    // No other setting is taken from a refused check.
    EXPECT_EQ(state.PrintInterval, 0);
    // Problem sets neither of these, so 0 means untouched. The learning rate is left out here
    // because a negative one does write to the state; NegativeRateStillSetsTheRateItWritesBack
    // covers that.
    EXPECT_EQ(state.MaxEpochs, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusals,
    ::testing::Values(
        RefusalCase{"NoEpochs", true, 0, [](Boxes& b) { b.Sweeps = "0"; }, SettingsOutcome::NoEpochs,
                    "Maximum number of training epochs must be greater than zero.", "Maximum Epochs",
                    SettingsBox::Sweeps, "1"},
        RefusalCase{"NegativeEpochs", false, 10, [](Boxes& b) { b.Sweeps = "-5"; }, SettingsOutcome::NoEpochs,
                    "Maximum number of training epochs must be greater than zero.", "Maximum Epochs",
                    SettingsBox::Sweeps, "1"},
        RefusalCase{"NoStoppingRule", true, 0, [](Boxes& b) { b.StopAtMaxEpochs = b.StopOnAllHits = false; },
                    SettingsOutcome::NoStoppingRule,
                    "At least one box for method of ending training must be checked.",
                    "No stopping method set", SettingsBox::StoppingRules, ""},
        RefusalCase{"NegativeRate", true, 0, [](Boxes& b) { b.LearningRate = "-0.2"; },
                    SettingsOutcome::NegativeRate, "Learning rate cannot be negative", "Learning Rate",
                    SettingsBox::LearningRate, "0.10"},
        RefusalCase{"NegativeHidden", true, 0, [](Boxes& b) { b.HiddenUnits = "-1"; },
                    SettingsOutcome::NegativeHidden, "Number of hidden units cannot be negative.",
                    "Hidden Units", SettingsBox::HiddenUnits, "3"},
        RefusalCase{"TooManyHidden", true, 0, [](Boxes& b) { b.HiddenUnits = "40000"; },
                    SettingsOutcome::TooManyHidden, "Number of hidden units cannot be more than 32,767.",
                    "Hidden Units", SettingsBox::HiddenUnits, "3"},
        RefusalCase{"PrintIntervalZero", true, 0, [](Boxes& b) { b.PrintSweeps = "0.4"; },
                    SettingsOutcome::PrintIntervalOutOfRange,
                    "The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval",
                    SettingsBox::PrintSweeps, "1"},
        RefusalCase{"PrintIntervalTooLarge", true, 0, [](Boxes& b) { b.PrintSweeps = "40000"; },
                    SettingsOutcome::PrintIntervalOutOfRange,
                    "The number of epochs between printouts must be from 1 to 32,767.", "Printout Interval",
                    SettingsBox::PrintSweeps, "32767"},
        RefusalCase{"EpochsRoundToNone", true, 0, [](Boxes& b) { b.Sweeps = "0.4"; },
                    SettingsOutcome::EpochsRoundToNone,
                    "Maximum number of training epochs must be at least 1.", "Maximum Epochs",
                    SettingsBox::Sweeps, "1"},
        // Two bad boxes at once: the first check's message.
        RefusalCase{"NoEpochsBeforeNegativeRate", true, 0,
                    [](Boxes& b) {
                        // The epochs are looked at before the rate, so the rate of -1 is not
                        // mentioned.
                        b.Sweeps = "0";
                        b.LearningRate = "-1";
                    },
                    SettingsOutcome::NoEpochs, "Maximum number of training epochs must be greater than zero.",
                    "Maximum Epochs", SettingsBox::Sweeps, "1"},
        RefusalCase{"NegativeRateBeforeNegativeHidden", true, 0,
                    [](Boxes& b) {
                        // With the case above, this fixes the order as epochs, rate, hidden units.
                        b.LearningRate = "-1";
                        b.HiddenUnits = "-1";
                    },
                    SettingsOutcome::NegativeRate, "Learning rate cannot be negative", "Learning Rate",
                    SettingsBox::LearningRate, "0.10"},
        RefusalCase{"ContinuePastLastEpoch", false, 2147483600, [](Boxes& b) { b.Sweeps = "100"; },
                    SettingsOutcome::PastLastEpoch, "A run cannot go past epoch 2,147,483,647.",
                    "Maximum Epochs", SettingsBox::Sweeps, "47"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The edges of what the check accepts.
struct BoundaryCase {
    const char* Name;
    void (*Edit)(Boxes&);
    // Looks at the state after the check, to see that the edge value itself was stored.
    void (*Expect)(const NetworkState&);
};

void PrintTo(const BoundaryCase& c, std::ostream* os) { *os << c.Name; }

class AcceptedBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

// Acceptance is asserted first, because after a refusal the values Expect looks at would say
// nothing about the edge.
TEST_P(AcceptedBoundaries, AreTaken)
{
    NetworkState state = Problem(true);
    Boxes boxes;
    GetParam().Edit(boxes);
    ASSERT_EQ(ValidateSettings(state, boxes.Input()).Outcome, SettingsOutcome::Accepted);
    GetParam().Expect(state);
}

// Each edge has a refused neighbour in the table above: a rate of 0 against -0.2, 32767 epochs
// between printouts against 40000, 1 against 0.4, and 0 hidden units against -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptedBoundaries,
    ::testing::Values(BoundaryCase{"LearningRateZero", [](Boxes& b) { b.LearningRate = "0"; },
                                   [](const NetworkState& s) { EXPECT_EQ(s.LearningRate, 0.0); }},
                      BoundaryCase{"PrintIntervalLargest", [](Boxes& b) { b.PrintSweeps = "32767"; },
                                   [](const NetworkState& s) { EXPECT_EQ(s.PrintInterval, 32767); }},
                      BoundaryCase{"PrintIntervalOne", [](Boxes& b) { b.PrintSweeps = "1"; },
                                   [](const NetworkState& s) { EXPECT_EQ(s.PrintInterval, 1); }},
                      BoundaryCase{"HiddenUnitsZero", [](Boxes& b) { b.HiddenUnits = "0"; },
                                   [](const NetworkState& s) { EXPECT_EQ(s.NumHidden, 0); }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A trained network with direct connections, as "Keep Current Weights" leaves it.
NetworkState TrainedWithDirectConnections()
{
    NetworkState state = Problem(false, 40);
    state.DirectConnections = true;
    // Has to come before the weight below is written, since it gives the direct connections their
    // array.
    DimensionDirectConnections(state);
    // This weight and the next are marks: they are lost if either array is made anew.
    state.InputOutputWeights(2, 1) = 0.625;
    state.InputHiddenWeights(1, 2) = -0.25;
    return state;
}

// Goes with TrainedWithDirectConnections and repeats its values. The two weights catch an array
// that was rebuilt with the same sizes, which the counts alone would not show.
void ExpectNetworkUntouched(const NetworkState& state)
{
    EXPECT_FALSE(state.FreshStart);
    EXPECT_TRUE(state.DirectConnections);
    EXPECT_EQ(state.InputOutputWeights(2, 1), 0.625);
    EXPECT_EQ(state.InputHiddenWeights(1, 2), -0.25);
    EXPECT_EQ(state.NumHidden, 3);
    EXPECT_EQ(state.EpochCount, 40);
}

TEST(CheckStart, RefusedStartLeavesTheNetworkItsConnectionsAndFreshStart)
{
    // Both choices could do harm if taken before the check: without direct connections the weights
    // would be dropped, with them they would be cleared.
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct connections chosen" : "no direct connections chosen");
        NetworkState state = TrainedWithDirectConnections();
        Boxes boxes;
        boxes.LearningRate = "-1";
        EXPECT_EQ(CheckStart(state, boxes.Input(), direct).Outcome, SettingsOutcome::NegativeRate);
        ExpectNetworkUntouched(state);
    }
}

TEST(CheckStart, NetworkTooLargeForMemoryIsRefusedWithTheMemoryMessage)
{
    // Direct connections fit in 1 KB, the five hidden units' arrays do not.
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct connections chosen" : "no direct connections chosen");
        NetworkState state = TrainedWithDirectConnections();
        Boxes boxes;
        // More than the network's 3 units, so its arrays would have to be made anew.
        boxes.HiddenUnits = "5";
        const SettingsInput input = boxes.Input();
        // The last argument is the number of bytes the network may use. As the direct connections
        // alone would fit, a start that changed them before finding the rest too large would be
        // caught by ExpectNetworkUntouched below.
        const SettingsResult result = CheckStart(state, input, direct, 1024);
        ASSERT_EQ(result.Outcome, SettingsOutcome::TooLarge);
        EXPECT_TRUE(IsRefusal(result.Outcome));
        EXPECT_EQ(result.Memory.Status, DimensionStatus::TooLarge);
        // The limit passed in comes back in the result, where the message can use it.
        EXPECT_EQ(result.Memory.BytesAvailable, 1024u);
        ExpectNetworkUntouched(state);
        const SettingsMessage message = SettingsMessageOf(result, input, "someone@example.org");
        EXPECT_FALSE(message.RunTimeError);
        // The wording is MemoryMessage's own; what is tested is that it reaches the user
        // unchanged.
        EXPECT_EQ(message.Text, MemoryMessage(result.Memory, "this network"));
        EXPECT_EQ(message.Title, "Not Enough Memory");
    }
}

TEST(CheckStart, AcceptedStartTakesTheConnectionsAndSetsFreshStart)
{
    for (const bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "direct connections chosen" : "no direct connections chosen");
        NetworkState state = TrainedWithDirectConnections();
        // The unchanged boxes ask for 2 hidden units where the network has 3, so the acceptance
        // has to rebuild it.
        ASSERT_EQ(CheckStart(state, Boxes{}.Input(), direct).Outcome, SettingsOutcome::Accepted);
        EXPECT_TRUE(state.FreshStart);
        EXPECT_EQ(state.DirectConnections, direct);
        EXPECT_EQ(state.NumHidden, 2);
        // The old 0.625 must be gone from the new network. Without direct connections there is no
        // such weight to read.
        if (direct) { EXPECT_EQ(state.InputOutputWeights(2, 1), 0.0); }
    }
}

TEST(CheckContinue, RefusalKeepsFreshStartAcceptanceClearsIt)
{
    // Starts with FreshStart set, so that the refusal can be seen to keep it and the acceptance to
    // clear it. The refusal has to be tried first.
    NetworkState state = Problem(true, 40);
    Boxes boxes;
    boxes.Sweeps = "0";
    EXPECT_EQ(CheckContinue(state, boxes.Input()).Outcome, SettingsOutcome::NoEpochs);
    EXPECT_TRUE(state.FreshStart);
    EXPECT_EQ(CheckContinue(state, Boxes{}.Input()).Outcome, SettingsOutcome::Accepted);
    EXPECT_FALSE(state.FreshStart);
    // The epochs are counted on from the network's own: 40 + 1000.
    EXPECT_EQ(state.MaxEpochs, 1040);
}

TEST(MemoryProblemMessage, OutOfMemoryIsTheReport)
{
    // The two sizes do not show in the text: running out of memory gives the fixed report, unlike
    // TooLarge, whose message is made from the outcome.
    const DimensionOutcome outcome{DimensionStatus::OutOfMemory, 10, 20};
    const SettingsMessage message = MemoryProblemMessage(outcome, "this network");
    EXPECT_TRUE(message.RunTimeError);
    EXPECT_EQ(message.Text, OutOfMemoryReport());
}

TEST(SetBackText, LearningRateShowsTheSystemsSeparator)
{
    // The value 0.1 is shown with two decimals and the decimal separator handed in, which is the
    // first of the pair.
    const SettingsResult result{SettingsOutcome::NegativeRate, SettingsBox::LearningRate, 0.1, {}};
    EXPECT_EQ(SetBackText(result, {",", "."}), "0,10");
}

// The exception to a refusal leaving the settings alone: the state gets the same 0.1 that the box
// then shows.
TEST(ValidateSettings, NegativeRateStillSetsTheRateItWritesBack)
{
    NetworkState state = Problem(true);
    Boxes boxes;
    boxes.LearningRate = "-1";
    ValidateSettings(state, boxes.Input());
    EXPECT_EQ(state.LearningRate, 0.1);
}

TEST(ValidateSettings, FreshStartTakesEverySetting)
{
    // Each box changed below differs from its default, and the hidden units and criterion also
    // differ from Problem's, so a setting left untaken shows up.
    NetworkState state = Problem(true);
    Boxes boxes;
    boxes.HiddenUnits = "5";
    boxes.LearningRate = "0.37";
    boxes.MinError = "0.04";
    boxes.StopOnAllHits = false;
    const SettingsResult result = ValidateSettings(state, boxes.Input());
    ASSERT_EQ(result.Outcome, SettingsOutcome::Accepted);
    EXPECT_EQ(state.NumHidden, 5);
    // One more than the 5 hidden units, because units count from 1 and element 0 is there as well.
    EXPECT_EQ(state.HiddenUnits.size(), 6u);
    // The weights on both sides of the hidden layer and its responses must all follow the new
    // size, or later indexing would run past an array.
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

TEST(ValidateSettings, ContinuedRunCountsFurtherEpochsAndKeepsTheNetwork)
{
    NetworkState state = Problem(false, 250);
    // A mark that would be lost if the hidden layer were rebuilt.
    state.HiddenOutputWeights(1, 1) = 0.75;
    Boxes boxes;
    boxes.HiddenUnits = "9";   // read only for a fresh network
    boxes.MinError = "";       // keeps the previous criterion
    boxes.Sweeps = "100.5";    // halves round to even
    ASSERT_EQ(ValidateSettings(state, boxes.Input()).Outcome, SettingsOutcome::Accepted);
    // 250 epochs done and 100 more; rounding the half up would give 351.
    EXPECT_EQ(state.MaxEpochs, 350);
    EXPECT_EQ(state.NumHidden, 3);
    EXPECT_EQ(state.HiddenOutputWeights(1, 1), 0.75);
    EXPECT_EQ(state.HitCriterion, 0.05);
}

TEST(ValidateSettings, HalvesRoundToEven)
{
    NetworkState state = Problem(true);
    Boxes boxes;
    // Both values lie halfway above an even number: 2.5 gives 2 and 10.5 gives 10, where rounding
    // halves up would give 3 and 11.
    boxes.HiddenUnits = "2.5";
    boxes.PrintSweeps = "10.5";
    ASSERT_EQ(ValidateSettings(state, boxes.Input()).Outcome, SettingsOutcome::Accepted);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.PrintInterval, 10);
}

TEST(ValidateSettings, TextThatIsNotANumberGivesTheErrorReport)
{
    NetworkState state = Problem(true);
    Boxes boxes;
    // Only this box is unreadable, so the report has to name it and quote the text as typed.
    boxes.PrintSweeps = "ten";
    const SettingsInput input = boxes.Input();
    const SettingsResult result = ValidateSettings(state, input);
    EXPECT_EQ(result.Outcome, SettingsOutcome::NotANumber);
    EXPECT_EQ(result.Box, SettingsBox::PrintSweeps);
    const SettingsMessage message = SettingsMessageOf(result, input, "someone@example.org");
    // Tells this report apart from a refusal, whose message has RunTimeError false. The address
    // handed in appears in its second line, and the lines end in "\r".
    EXPECT_TRUE(message.RunTimeError);
    EXPECT_EQ(message.Text,
              "This version of the code has encountered an error.\r"
              "It would be helpful if you could report this error to someone@example.org\r"
              "Please include the following error message as well as\r"
              "where the error occured and what version of windows you are using:\r"
              "The box for the number of epochs between printouts does not hold a number: \"ten\". \r");
    // The box for hidden units holds a good 2, but the network keeps its 3 units because the check
    // failed.
    EXPECT_EQ(state.NumHidden, 3);
}

TEST(ValidateSettings, OutOfMemoryReport)
{
    // The text is spelled out in full here, since the test of MemoryProblemMessage only compares
    // with this function's own result.
    EXPECT_EQ(OutOfMemoryReport(),
              "Out of memory error: \rPlease try closing some applications and retrying.\r");
}

}   // namespace
}   // namespace tolvane
