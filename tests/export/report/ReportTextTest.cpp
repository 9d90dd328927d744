// The text report byte for byte. The expected texts are written by hand from
// the report's line tables (not taken from the writer): every CR, TAB and line
// end is spelled out, one line of the file per line of source.

#include "ReportText.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

using namespace tolvane;

namespace {

// Exclusive-or on a hybrid network with chosen weights and responses, picked
// so that the signed form meets its cases: a half going away from zero (.125,
// -7.125), a small negative value (-0.001), zero, whole numbers, two digits
// before the point.
NetworkState ExclusiveOr(bool directConnections)
{
    // Nothing is trained here: every field the expected texts depend on is set by hand, so a
    // change to any value below has to be matched in the strings further down.
    NetworkState state;
    state.NumOutputs = 1;
    state.NumHidden = 2;
    state.NumInputs = 2;
    state.NumPatterns = 4;
    // One target per output unit per pattern: 1 * 4.
    state.NumTargets = 4;
    state.PatternFileName = "xor.net";
    state.NetworkType = "Hybrid1";
    state.LearningRate = 0.01;
    state.EpochCount = 1500;
    state.MaxStartWeight = 0.1;
    state.MinStartWeight = -0.1;
    state.WeightSign = "Both";
    state.MaxStartBias = 0.25;
    state.MinStartBias = 0;
    state.BiasSign = "Pos";
    state.RandomizeOrder = false;
    // Set independently of the responses below, whose squared errors add up to about 0.078. A
    // report showing 0.0625 has therefore taken this field rather than summed the errors itself.
    state.TotalSSE = 0.0625;
    state.DirectConnections = directConnections;

    state.InputPatterns.Dimension(4, 2);
    state.DesiredOutputs.Dimension(4, 1);
    state.OutputResponses.Dimension(4, 1);
    state.HiddenResponses.Dimension(4, 2);
    // Plain C arrays count from 0 while the network's tables count from 1, hence the p - 1, i - 1
    // and h - 1 in the loop below.
    const double inputs[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    const double desired[4] = {0, 1, 1, 0};
    // Printed as +.13, +.75, +1.00 and -.00: the last keeps its minus sign although it rounds to
    // zero. Its error, 0 - (-0.001), comes out as +.00.
    const double outputs[4] = {0.125, 0.75, 1, -0.001};
    const double hidden[4][2] = {{0.5, 0.25}, {0.0, 1.0}, {0.999, 0.001}, {0.875, 0.3}};
    for (int p = 1; p <= 4; ++p) {
        for (int i = 1; i <= 2; ++i) state.InputPatterns(p, i) = inputs[p - 1][i - 1];
        state.DesiredOutputs(p, 1) = desired[p - 1];
        state.OutputResponses(p, 1) = outputs[p - 1];
        for (int h = 1; h <= 2; ++h) state.HiddenResponses(p, h) = hidden[p - 1][h - 1];
    }

    // Units are numbered from 1, like the patterns. Each unit's Threshold is what the weight
    // tables print in their Bias row, and its UnitType is what they print in the OutType or
    // HidType row.
    DimensionLayer(state.InputUnits, 2);
    DimensionLayer(state.HiddenUnits, 2);
    DimensionLayer(state.OutputUnits, 1);
    state.OutputUnits[1].UnitType = UnitKind::Value;
    state.OutputUnits[1].Threshold = 0.5;
    state.HiddenUnits[1].UnitType = UnitKind::IntDev;
    state.HiddenUnits[1].Threshold = -1.5;
    state.HiddenUnits[2].UnitType = UnitKind::IntDev;
    state.HiddenUnits[2].Threshold = 2.25;

    // Rows are the sending units and columns the receiving ones, so (2, 1) is hidden unit 2 to
    // output 1 and shows up as "HID 2" under "Out 1".
    state.HiddenOutputWeights.Dimension(2, 1);
    state.HiddenOutputWeights(1, 1) = 12.3456;
    state.HiddenOutputWeights(2, 1) = -7.125;
    state.InputHiddenWeights.Dimension(2, 2);
    state.InputHiddenWeights(1, 1) = 4.5;
    state.InputHiddenWeights(1, 2) = -3.25;
    state.InputHiddenWeights(2, 1) = -4.5;
    state.InputHiddenWeights(2, 2) = 3.0;
    // Without direct connections this table is never given a size, so a report on such a network
    // must not read it.
    if (directConnections) {
        state.InputOutputWeights.Dimension(2, 1);
        state.InputOutputWeights(1, 1) = 0.0625;
        state.InputOutputWeights(2, 1) = -100;
    }

    // Rows 1 to 3 hold the epoch and the SSE at that epoch; row 0 is not used. The last row,
    // {1500, 0.0123}, prints as 1,500.00 and 1.23E-02, which exercises both grouping and the
    // exponent form.
    state.SSEHistoryCount = 3;
    state.SSEHistory[1] = {0, 1.0};
    state.SSEHistory[2] = {500, 0.5};
    state.SSEHistory[3] = {1500, 0.0123};
    return state;
}

// Date and time are fixed texts, so the report does not depend on the clock. The empty last member
// leaves the separators at their defaults, which the expected texts show as a decimal point and a
// grouping comma.
const ReportStamp Stamp{"12/16/26", "9:30 PM", {}};

// Rule and Dashes must stay above the texts built from them: strings at namespace scope in one
// source file are initialized in order of definition, and a later Rule would still be
// unconstructed when Header used it.
const std::string Rule = "=============================================\r\r\n";
const std::string Dashes = "---------------\r\r\n";

const std::string Header = "Multilayer Perceptron Training Program\r\r\n" + Rule
    + "\r\r\n"
      "Results Of Training With File: xor.net\r\r\n"
      "Date Of Analysis: 12/16/26\r\r\n"
      "Time Of Analysis: 9:30 PM\r\r\n"
    + Rule;

// Three lines end in CR CR CR LF, one CR more than the others: the epoch count and both sign
// values, each the last line of its block. Numbers here are plain, with no plus sign, padding or
// grouping: 1500, not 1,500.00.
const std::string General = " Network Type: Hybrid1\r\r\n"
                            "Learning rate: 0.01\r\r\n"
                            "Training completed after 1500 epochs\r\r\r\n"
                            "Settings For Initial Random Weights:\r\r\n"
                            "Maximum value: 0.1\r\r\n"
                            "Minimum value: -0.1\r\r\n"
                            "   Sign value: Both\r\r\r\n"
                            "Settings For Initial Random Biases:\r\r\n"
                            "Maximum value: 0.25\r\r\n"
                            "Minimum value: 0\r\r\n"
                            "   Sign value: Pos\r\r\r\n"
                            "Pattern randomization during an epoch: False\r\r\n"
    + Rule;

// Every cell is followed by a TAB, the last one included, so each row has a TAB before its line
// end.
const std::string Responses = "Network Outputs To Each Input Pattern:\r\r\n" + Dashes
    + "Pattern 1\t+.13\t\r\r\n"
      "Pattern 2\t+.75\t\r\r\n"
      "Pattern 3\t+1.00\t\r\r\n"
      "Pattern 4\t-.00\t\r\r\n"
    + Rule + "Hidden Unit Responses To Each Input Pattern:\r\r\n" + Dashes
    + "Pattern 1\t+.50\t+.25\t\r\r\n"
      "Pattern 2\t+.00\t+1.00\t\r\r\n"
      "Pattern 3\t+1.00\t+.00\t\r\r\n"
      "Pattern 4\t+.88\t+.30\t\r\r\n"
    + Rule;

// Each row is desired minus actual, taken from the unrounded values: pattern 1 gives 0 - 0.125 =
// -0.125, printed -.13, and pattern 2 gives 1 - 0.75 = +.25.
const std::string Errors = "After training, sum of squared error was: 0.0625\r\r\n"
                           "Network Response Errors To Each Input Pattern (t - a):\r\r\n"
    + Dashes
    + "Pattern 1\t-.13\t\r\r\n"
      "Pattern 2\t+.25\t\r\r\n"
      "Pattern 3\t+.00\t\r\r\n"
      "Pattern 4\t+.00\t\r\r\n"
    + Rule;

// No closing Rule here or in InputToOutput: the weight tables run on from one another, and only
// InputToHidden, the last of them, ends the section.
const std::string HiddenToOutput =
    "Connection weights from hidden units (rows) to output units (columns):\r\r\n" + Dashes
    + "\tOut 1\t\r\r\n"
      "OutType\tValue\t\r\r\n"
      "Bias\t+.50\t\r\r\n"
      "HID 1\t+12.35\t\r\r\n"
      "HID 2\t-7.13\t\r\r\n";

// The Bias row repeats the output thresholds of the table before. Rows are labelled "IN" here but
// "INP" in InputToHidden, and both spellings are part of the expected bytes.
const std::string InputToOutput =
    "Connection weights from input units (rows) to output units (columns):\r\r\n" + Dashes
    + "\tOut 1\t\r\r\n"
      "OutType\tValue\t\r\r\n"
      "Bias\t+.50\t\r\r\n"
      "IN 1\t+.06\t\r\r\n"
      "IN 2\t-100.00\t\r\r\n";

const std::string InputToHidden =
    "Connection weights from input units (rows) to hidden units (columns):\r\r\n" + Dashes
    + "\tHid 1\tHid 2\t\r\r\n"
      "HidType\tIntDev\tIntDev\t\r\r\n"
      "Bias\t-1.50\t+2.25\t\r\r\n"
      "INP 1\t+4.50\t-3.25\t\r\r\n"
      "INP 2\t-4.50\t+3.00\t\r\r\n"
    + Rule;

const std::string InputPatterns = "The set of input patterns was:\r\r\n" + Dashes
    + "Pattern 1\t+.00\t+.00\t\r\r\n"
      "Pattern 2\t+.00\t+1.00\t\r\r\n"
      "Pattern 3\t+1.00\t+.00\t\r\r\n"
      "Pattern 4\t+1.00\t+1.00\t\r\r\n"
    + Rule;

const std::string OutputPatterns = "The set of desired outputs was:\r\r\n" + Dashes
    + "Pattern 1\t+.00\t\r\r\n"
      "Pattern 2\t+1.00\t\r\r\n"
      "Pattern 3\t+1.00\t\r\r\n"
      "Pattern 4\t+.00\t\r\r\n"
    + Rule;

// The one table whose rows end in CR LF alone.
const std::string SSEBySweeps = "Network SSE as a function of sweeps of training was:\r\r\n" + Dashes
    + "Sweeps\tNetwork SSE\r\r\n"
      "0.00\t1.00E+00\r\n"
      "500.00\t5.00E-01\r\n"
      "1,500.00\t1.23E-02\r\n"
    + Rule;

// The seven values are the seven check boxes of the report. Tests start from None() and switch on
// the boxes they need by name.
ReportSections None() { return {false, false, false, false, false, false, false}; }
ReportSections All() { return {true, true, true, true, true, true, true}; }

// Shows where two reports part, which a failed comparison of two long texts
// would hide.
void ExpectSameBytes(const std::string& written, const std::string& expected)
{
    // Stops at the first differing byte, or at the end of the shorter text when one is a prefix of
    // the other. It can never pass written.size(), so the substr below stays in range.
    std::size_t at = 0;
    while (at < written.size() && at < expected.size() && written[at] == expected[at]) ++at;
    // Shows up to 60 bytes starting 20 before the difference: for at = 50, bytes 30 to 89. The
    // test at > 20 keeps the unsigned subtraction from wrapping round near the start.
    EXPECT_EQ(written, expected) << "first difference at byte " << at << ": written \""
                                 << written.substr(at > 20 ? at - 20 : 0, 60) << "\"";
}

}   // namespace

// Pins the order of the sections as well as their text: with direct connections the
// input-to-output table comes between the other two weight tables.
TEST(ReportTextTest, EverySectionWithDirectConnections)
{
    ExpectSameBytes(WriteReport(ExclusiveOr(true), All(), Stamp),
                    Header + General + Responses + Errors + HiddenToOutput + InputToOutput + InputToHidden
                        + InputPatterns + OutputPatterns + SSEBySweeps);
}

// The input-to-hidden table follows the hidden-to-output rows directly.
TEST(ReportTextTest, EverySectionWithoutDirectConnections)
{
    ExpectSameBytes(WriteReport(ExclusiveOr(false), All(), Stamp),
                    Header + General + Responses + Errors + HiddenToOutput + InputToHidden + InputPatterns
                        + OutputPatterns + SSEBySweeps);
}

TEST(ReportTextTest, WithEveryBoxClearOnlyTheHeader)
{
    // The network does have direct connections, which shows that they add nothing while the
    // Weights box is clear.
    const std::string written = WriteReport(ExclusiveOr(true), None(), Stamp);
    ExpectSameBytes(written, Header);
    std::size_t lines = 0;
    // A line ending in CR CR LF contains CR LF just once, at its second CR, so each line counts
    // once; at + 2 resumes the search after the LF.
    for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at + 2))
        ++lines;
    // Title, rule, blank line, file, date, time, rule.
    EXPECT_EQ(lines, 7u);
}

// One case of the parameterized test: a label, the box to tick as a pointer to member, and the
// text expected after the header. The text is held by pointer, so it must be a string that
// outlives the tests, such as the constants above.
struct OneSection {
    const char* name;
    bool ReportSections::*box;
    const std::string* text;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// OneSection. Without it a parameter would be printed as raw bytes.
void PrintTo(const OneSection& section, std::ostream* out) { *out << section.name; }

class ReportSectionTest : public testing::TestWithParam<OneSection> {};

TEST_P(ReportSectionTest, AloneAfterTheHeader)
{
    ReportSections sections = None();
    // Member access and the call bind tighter than .* and unary *, so this reads
    // sections.*(GetParam().box), and the text below *(GetParam().text).
    sections.*GetParam().box = true;
    ExpectSameBytes(WriteReport(ExclusiveOr(false), sections, Stamp), Header + *GetParam().text);
}

// A named constant because OneSection keeps a pointer, and a concatenated temporary would be gone
// before the test ran. It omits InputToOutput since the test's network has no direct connections.
const std::string WeightsWithoutDirect = HiddenToOutput + InputToHidden;

// The lambda turns the label into the last part of the test's name, so labels must be unique and
// made of letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    EachSection, ReportSectionTest,
    testing::Values(OneSection{"General", &ReportSections::General, &General},
                    OneSection{"Responses", &ReportSections::Responses, &Responses},
                    OneSection{"Errors", &ReportSections::Errors, &Errors},
                    OneSection{"Weights", &ReportSections::Weights, &WeightsWithoutDirect},
                    OneSection{"InputPatterns", &ReportSections::InputPatterns, &InputPatterns},
                    OneSection{"OutputPatterns", &ReportSections::OutputPatterns, &OutputPatterns},
                    OneSection{"SSEHistory", &ReportSections::SSEHistory, &SSEBySweeps}),
    [](const testing::TestParamInfo<OneSection>& info) { return std::string(info.param.name); });

// A decimal comma and a grouping point reach every number form.
TEST(ReportTextTest, UsesTheSystemsSeparators)
{
    // Decimal separator first, then the grouping one. Date and time are ready-made texts and go
    // into the report as given.
    const ReportStamp stamp{"16.12.26", "21:30", {",", "."}};
    ReportSections sections = None();
    sections.General = true;
    sections.Errors = true;
    sections.SSEHistory = true;
    const std::string written = WriteReport(ExclusiveOr(false), sections, stamp);
    // One line for each number form: plain (0,01), signed without a leading zero (-,13), grouped
    // (1.500,00) and with an exponent (1,23E-02).
    for (const char* line :
         {"Learning rate: 0,01\r\r\n", "Minimum value: -0,1\r\r\n",
          "After training, sum of squared error was: 0,0625\r\r\n", "Pattern 1\t-,13\t\r\r\n",
          "1.500,00\t1,23E-02\r\n", "Date Of Analysis: 16.12.26\r\r\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;
}

// A run that met a fault leaves the network without a total SSE (NaN): the
// report says so rather than print a number that is not the network's.
TEST(ReportTextTest, NetworkLeftUnmeasuredByAFaultHasNoTotalSSE)
{
    NetworkState state = ExclusiveOr(false);
    state.TotalSSE = std::numeric_limits<double>::quiet_NaN();
    ReportSections sections = None();
    sections.Errors = true;
    const std::string written = WriteReport(state, sections, Stamp);
    // Only the length of this line is used, to cut the first line off Errors. It must match that
    // line exactly, or the remainder starts at the wrong byte. The errors of the single patterns
    // are still expected, since they come from the responses and not from the total.
    const std::string measured = "After training, sum of squared error was: 0.0625\r\r\n";
    ExpectSameBytes(written,
                    Header + "After training, sum of squared error was: not measured\r\r\n"
                        + Errors.substr(measured.size()));
}

TEST(ReportTextTest, NoHiddenUnitsGiveEmptyRowsAndHeadings)
{
    NetworkState state = ExclusiveOr(true);
    // Only the count changes; the layer and the tables keep their two hidden units. The writer
    // must therefore go by NumHidden and not by the size of the tables.
    state.NumHidden = 0;
    ReportSections sections = None();
    sections.Responses = true;
    sections.Weights = true;
    const std::string written = WriteReport(state, sections, Stamp);
    const std::string hiddenTable = "Hidden Unit Responses To Each Input Pattern:\r\r\n" + Dashes
        + "Pattern 1\t\r\r\nPattern 2\t\r\r\nPattern 3\t\r\r\nPattern 4\t\r\r\n" + Rule;
    EXPECT_NE(written.find(hiddenTable), std::string::npos);
    // With no columns left, each row still has its label and the one TAB after it.
    const std::string inputToHidden =
        "Connection weights from input units (rows) to hidden units (columns):\r\r\n" + Dashes
        + "\t\r\r\nHidType\t\r\r\nBias\t\r\r\nINP 1\t\r\r\nINP 2\t\r\r\n" + Rule;
    EXPECT_NE(written.find(inputToHidden), std::string::npos);
    // The hidden-to-output table loses all its rows. The search is case-sensitive, so "HidType"
    // and "Hidden" do not match.
    EXPECT_EQ(written.find("HID "), std::string::npos);
}

// The most the history holds: every row is written, each in its place.
TEST(ReportTextTest, AllTwoThousandHistoryRows)
{
    NetworkState state = ExclusiveOr(false);
    state.SSEHistoryCount = SSEHistoryRows;
    // Rows count from 1, so the last one written is SSEHistory[SSEHistoryRows]. Epochs go up in
    // tens from 0, which makes every row different and a missing or misplaced one visible.
    for (int r = 1; r <= SSEHistoryRows; ++r)
        state.SSEHistory[static_cast<std::size_t>(r)] = {10.0 * (r - 1), 0.25};
    ReportSections sections = None();
    sections.SSEHistory = true;

    std::string expected = Header + "Network SSE as a function of sweeps of training was:\r\r\n" + Dashes
        + "Sweeps\tNetwork SSE\r\r\n";
    for (int r = 1; r <= SSEHistoryRows; ++r) {
        const int epoch = 10 * (r - 1);   // 0 .. 19,990
        const std::string digits = std::to_string(epoch);
        // A single comma is enough because no epoch here reaches a million: 19990 becomes "19" +
        // "," + "990", while 990 stays as it is.
        const std::string grouped = epoch < 1000
            ? digits
            : digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3);
        expected += grouped + ".00\t2.50E-01\r\n";
    }
    expected += Rule;
    ExpectSameBytes(WriteReport(state, sections, Stamp), expected);
}
