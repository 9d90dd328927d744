/*
 * Checks how pattern files are read into a NetworkState: four header counts (outputs, hidden
 * units, inputs, patterns), then the inputs of all patterns, then their desired outputs. Most
 * tests write a small text into a scratch directory, read it back and compare the arrays. Refused
 * reads start from a filled state and compare it with a copy taken beforehand, because a failed
 * read must change nothing. The separate header check is held to the same rules for the counts
 * while reading little of the file. The memory tests run a read under a limit and get its verdict
 * back as text, empty for success.
 */
#include "PatternFile.h"

#include "MemoryBudget.h"
#include "MemoryLimit.h"
#include "PipeReleaser.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// A directory of its own under the system's temporary directory, removed
// with everything in it when the test ends.
class ScratchDirectory {
public:
    // The name alone does not make the directory this test's own; creating it does.
    ScratchDirectory()
    {
        std::random_device entropy;
        do {
            // create_directory() returns false when the directory already exists, so the loop
            // draws another number until it has made a new one. Other failures throw and fail the
            // test.
            path_ = fs::temp_directory_path() / ("tolvane-pattern-file-" + std::to_string(entropy()));
        } while (!fs::create_directory(path_));
    }
    ~ScratchDirectory()
    {
        std::error_code ignored;
        // The overload with an error code reports a failure instead of throwing it. An exception
        // leaving a destructor would end the whole test program, not just this test.
        fs::remove_all(path_, ignored);
    }
    // A copy would remove the same directory a second time, and the first of the two to go would
    // take the files away from the other.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string Write(const std::string& name, std::string_view contents) const
    {
        const fs::path file = path_ / name;
        // Binary mode keeps line ends such as "\r\n" and a lone "\r" exactly as the case gives
        // them. The stream is a temporary that is closed at the end of the statement, so the
        // contents are in the file before the path is handed out.
        std::ofstream(file, std::ios::binary) << contents;
        return file.string();
    }
    // Just puts the path together. Nothing is created, which is what the case of the missing file
    // relies on.
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Rows and columns from 1, as the state keeps them.
Array2D<double> Table(const std::vector<std::vector<double>>& rows, int lastColumn)
{
    Array2D<double> table;
    // The column count comes separately because rows alone cannot tell it when there are none:
    // Table({}, 5) has no patterns but still 5 input columns. Both numbers are last indexes, not
    // sizes.
    table.Dimension(static_cast<int>(rows.size()), lastColumn);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table(static_cast<int>(r) + 1, static_cast<int>(c) + 1) = rows[r][c];
    return table;
}

// One output, 2 hidden units, 2 inputs and 4 patterns. That makes 4 header values + 4 x 2 inputs +
// 4 x 1 desired outputs = 16 values, a total the cases of files that end early rely on.
const std::string XorNineLines = "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0\n1\n1\n0\n";

// The expected result for every spelling of the exclusive-or file. It uses EXPECT throughout, so
// one run lists all the members that differ.
void ExpectXorProblem(const NetworkState& state)
{
    EXPECT_EQ(state.NumOutputs, 1);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.NumInputs, 2);
    EXPECT_EQ(state.NumPatterns, 4);
    // Targets are counted over all patterns: 1 output x 4 patterns.
    EXPECT_EQ(state.NumTargets, 4);
    EXPECT_EQ(state.InputPatterns, Table({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2));
    EXPECT_EQ(state.DesiredOutputs, Table({{0}, {1}, {1}, {0}}, 1));
    // The responses get the shape of the desired outputs, but hold zeros until a network has
    // computed something.
    EXPECT_EQ(state.OutputResponses, Table({{0}, {0}, {0}, {0}}, 1));
    // The file's hidden count is only a suggestion: no columns are made for it.
    EXPECT_EQ(state.HiddenResponses, Table({{}, {}, {}, {}}, 0));
    // One element per pattern plus the unused index 0, all zero: reading a file does not choose an
    // order of presentation.
    EXPECT_EQ(state.PatternOrder, std::vector<std::int16_t>(5, 0));
    // The worked example's own checks.
    EXPECT_EQ(state.InputPatterns(3, 1), 1);
    EXPECT_EQ(state.InputPatterns(3, 2), 0);
    EXPECT_EQ(state.DesiredOutputs(4, 1), 0);
}

// A state holding a different problem and a network, every array with
// something in it, so that any change a read makes shows.
NetworkState PreFilledState()
{
    // The counts 3, 5, 7 and 2 all differ from those of the exclusive-or file, so a count that was
    // taken over, or left behind, can be told apart.
    NetworkState state;
    state.NumOutputs = 3;
    state.NumHidden = 5;
    state.NumInputs = 7;
    state.NumPatterns = 2;
    // Consistent with the counts above: 3 outputs x 2 patterns.
    state.NumTargets = 6;
    state.InputPatterns.Dimension(2, 7);
    // The marks sit at various places, here the last row and column, so an array that was made
    // anew, cut or resized no longer compares equal.
    state.InputPatterns(2, 7) = 0.5;
    state.DesiredOutputs.Dimension(2, 3);
    state.DesiredOutputs(1, 3) = 1;
    state.OutputResponses.Dimension(2, 3);
    state.OutputResponses(2, 1) = 0.75;
    state.HiddenResponses.Dimension(2, 5);
    state.HiddenResponses(1, 5) = 0.25;
    state.PatternOrder = {0, 2, 1};
    // Seven inputs and the unused index 0. The hidden and output layers below follow the same rule
    // with 5 + 1 and 3 + 1 elements.
    state.InputUnits = Layer(8);
    state.InputUnits[3].Activity = 0.5;
    state.HiddenUnits = Layer(6);
    state.HiddenUnits[5].Threshold = -1.25;
    state.OutputUnits = Layer(4);
    state.OutputUnits[1].UnitType = UnitKind::Value;
    state.InputHiddenWeights.Dimension(7, 5);
    state.InputHiddenWeights(7, 5) = -0.125;
    state.HiddenOutputWeights.Dimension(5, 3);
    state.HiddenOutputWeights(1, 1) = 2;
    state.NetworkType = "Hybrid1";
    state.LearningRate = 0.01;
    state.HitCriterion = 0.1;
    state.EpochCount = 42;
    state.PatternFileName = "previous.net";
    return state;
}

// Compares the part of the state that a successful read replaces. It is kept apart from the
// network's part because a good read must change this one and leave the other, while a refused
// read must leave both.
void ExpectSameProblem(const NetworkState& after, const NetworkState& before)
{
    EXPECT_EQ(after.NumOutputs, before.NumOutputs);
    EXPECT_EQ(after.NumHidden, before.NumHidden);
    EXPECT_EQ(after.NumInputs, before.NumInputs);
    EXPECT_EQ(after.NumPatterns, before.NumPatterns);
    EXPECT_EQ(after.NumTargets, before.NumTargets);
    EXPECT_EQ(after.InputPatterns, before.InputPatterns);
    EXPECT_EQ(after.DesiredOutputs, before.DesiredOutputs);
    EXPECT_EQ(after.OutputResponses, before.OutputResponses);
    EXPECT_EQ(after.HiddenResponses, before.HiddenResponses);
    EXPECT_EQ(after.PatternOrder, before.PatternOrder);
}

// Compares the part that no read may touch, successful or not: layers, weights, settings and the
// file name. The name belongs here because the reader does not record which file it has read.
void ExpectSameNetwork(const NetworkState& after, const NetworkState& before)
{
    EXPECT_EQ(after.InputUnits, before.InputUnits);
    EXPECT_EQ(after.HiddenUnits, before.HiddenUnits);
    EXPECT_EQ(after.OutputUnits, before.OutputUnits);
    EXPECT_EQ(after.InputHiddenWeights, before.InputHiddenWeights);
    EXPECT_EQ(after.HiddenOutputWeights, before.HiddenOutputWeights);
    EXPECT_EQ(after.InputOutputWeights, before.InputOutputWeights);
    EXPECT_EQ(after.NetworkType, before.NetworkType);
    EXPECT_EQ(after.LearningRate, before.LearningRate);
    EXPECT_EQ(after.HitCriterion, before.HitCriterion);
    EXPECT_EQ(after.EpochCount, before.EpochCount);
    EXPECT_EQ(after.KeepHiddenCount, before.KeepHiddenCount);
    EXPECT_EQ(after.PatternFileName, before.PatternFileName);
}

// ---------------------------------------------------------------------------
// Layouts: the line structure carries no meaning

struct LayoutCase {
    std::string_view Name;
    std::string Contents;
};

// GoogleTest finds this function through the type's namespace and uses it in its listings. Without
// it a case would be printed as a dump of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.Name; }

// GoogleTest builds a new fixture object for each case, so each case gets a scratch directory of
// its own.
class XorLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(XorLayout, ReadsTheExclusiveOrProblem)
{
    // Starting from a different problem rather than an empty state shows that the old arrays are
    // replaced and not partly kept.
    NetworkState state = PreFilledState();
    const auto error = ReadPatternFile(state, files_.Write("xor.net", GetParam().Contents));
    ASSERT_FALSE(error) << error->Message;
    ExpectXorProblem(state);
}

// All cases spell the same 16 values. Runs of blanks, commas and line ends count as one separator,
// so "1,,2,,,2,4" is still four values and an empty field is not read as zero. In the case of
// other number forms the header "+1 2.0 20e-1 0.4E1" comes to 1, 2, 2 and 4. A byte order mark is
// passed over at the start of the file.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, XorLayout,
    ::testing::Values(LayoutCase{"NineLines", XorNineLines},
                      LayoutCase{"OneLine", "1 2 2 4 0 0 0 1 1 0 1 1 0 1 1 0"},
                      LayoutCase{"Commas", "1,2,2,4,0,0,0,1,1,0,1,1,0,1,1,0"},
                      LayoutCase{"HeaderOnFourLines", "1\n2\n2\n4\n0 0 0 1 1 0 1 1\n0 1 1 0\n"},
                      LayoutCase{"CrLf", "1 2 2 4\r\n0 0\r\n0 1\r\n1 0\r\n1 1\r\n0\r\n1\r\n1\r\n0\r\n"},
                      LayoutCase{"LoneCr", "1 2 2 4\r0 0\r0 1\r1 0\r1 1\r0\r1\r1\r0\r"},
                      LayoutCase{"Tabs", "1\t2\t2\t4\n0\t0\n0\t1\n1\t0\n1\t1\n0\n1\n1\n0\n"},
                      LayoutCase{"CommasAndBlanksMixed", "1, 2 ,2,\t4\r\n0 ,0\n0,1 1  0\n1,1,0\n1 1\r\n0"},
                      LayoutCase{"EmptyFieldsAndBlankLines",
                                 "\n\n1,,2,,,2,4\n\n\r\n0,,0\n , \n0 1 1 0 1 1\n\n0,1,1,0,,\n\n"},
                      LayoutCase{"NoFinalLineEnd", "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0\n1\n1\n0"},
                      LayoutCase{"ByteOrderMark", "\xEF\xBB\xBF" + XorNineLines},
                      LayoutCase{"OtherNumberForms",
                                 "+1 2.0 20e-1 0.4E1\n0. .0 -0 1e0\n1.000 0E5 +1 00001\n0.0 +1. 1E-0 -0.0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Values

struct NumberCase {
    std::string_view Name;
    std::string_view Text;
    // The compiler's own reading of the same number, which the reader's result must equal exactly.
    double Expected;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.Text; }

class NumberForm : public ::testing::TestWithParam<NumberCase> {
protected:
    ScratchDirectory files_;
};

// Each text is read once as an input and once as a desired output of a
// one-input, one-output, one-pattern file.
TEST_P(NumberForm, IsStoredAsTheNearestDouble)
{
    const std::string text(GetParam().Text);
    NetworkState state;
    // The header "1 0 1 1" asks for one input and one desired output, so the fifth value is the
    // input and the sixth the desired output. The text is put in the first place here and in the
    // second below, as the two are stored in different arrays.
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("in.net", "1 0 1 1 " + text + " 0")));
    // Compared without a tolerance: a result that is off by the last bit fails.
    EXPECT_EQ(state.InputPatterns(1, 1), GetParam().Expected);
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("out.net", "1 0 1 1 0 " + text)));
    EXPECT_EQ(state.DesiredOutputs(1, 1), GetParam().Expected);
}

// The limits of double are part of the table. A number too small for any double is accepted and
// becomes zero, whereas one that is too large is refused, as the cases of refused files show. For
// the negative tiny number the comparison does not tell -0.0 from 0.0, since the two are equal.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, NumberForm,
    ::testing::Values(NumberCase{"Quarter", "0.25", 0.25},
                      NumberCase{"NegativeWithExponent", "-1.5E-2", -1.5E-2},
                      NumberCase{"LowerCaseExponent", "1.5e-3", 1.5e-3}, NumberCase{"Tenth", "0.1", 0.1},
                      NumberCase{"NoLeadingDigit", ".5", 0.5}, NumberCase{"NoFractionDigits", "5.", 5.0},
                      NumberCase{"PlusSign", "+3", 3.0}, NumberCase{"MinusNoLeadingDigit", "-.75", -0.75},
                      NumberCase{"PlusExponent", "+2.5E+2", 250.0}, NumberCase{"LeadingZeros", "00012", 12.0},
                      NumberCase{"IrisValue", "0.0677966", 0.0677966},
                      NumberCase{"LargestDouble", "1.7976931348623157E308", DBL_MAX},
                      NumberCase{"SmallestSubnormal", "4.9406564584124654E-324", 4.9406564584124654E-324},
                      // Below the smallest double: the nearest double is zero.
                      NumberCase{"BelowSmallest", "1E-400", 0.0},
                      NumberCase{"NegativeBelowSmallest", "-1E-400", 0.0}),
    [](const auto& info) { return std::string(info.param.Name); });

struct NotANumberCase {
    std::string_view Name;
    std::string_view Text;
};

// Prints the text through VisibleText(), because one of the cases contains a no-break space that
// would look like an ordinary blank in the test listing.
void PrintTo(const NotANumberCase& c, std::ostream* out) { *out << VisibleText(c.Text); }

class NotANumber : public ::testing::TestWithParam<NotANumberCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(NotANumber, IsRefusedAtItsPosition)
{
    const std::string text(GetParam().Text);
    NetworkState state;
    const auto error = ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1\n" + text + "\n0\n"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::NotANumber);
    EXPECT_EQ(error->ValueNumber, 5);
    EXPECT_EQ(error->LineNumber, 2);
}

// The whole text between two separators must be a number. A valid beginning is not enough, as
// "1..5" and "3-" show. Forms that C's strtod() would take, such as "inf", "nan" and "0x1A", are
// refused as well. The no-break space case is written as two adjacent literals because a
// hexadecimal escape would otherwise take in the "0" that follows it.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, NotANumber,
    ::testing::Values(NotANumberCase{"Letter", "x"}, NotANumberCase{"LetterOForZero", "O.5"},
                      NotANumberCase{"TwoPoints", "1..5"}, NotANumberCase{"TrailingSecondPoint", "1.5."},
                      NotANumberCase{"ExponentWithoutDigits", "1e"},
                      NotANumberCase{"ExponentWithoutMantissa", "e5"},
                      NotANumberCase{"ExponentSignWithoutDigits", "1E+"}, NotANumberCase{"PointAlone", "."},
                      NotANumberCase{"MinusAlone", "-"}, NotANumberCase{"PlusAlone", "+"},
                      NotANumberCase{"PlusMinus", "+-3"}, NotANumberCase{"TwoMinuses", "--3"},
                      NotANumberCase{"TwoPluses", "++3"}, NotANumberCase{"TrailingMinus", "3-"},
                      NotANumberCase{"Infinity", "inf"}, NotANumberCase{"NegativeInfinity", "-inf"},
                      NotANumberCase{"NaN", "nan"}, NotANumberCase{"Hexadecimal", "0x1A"},
                      NotANumberCase{"NegativeExponentWithoutDigits", "5e-"},
                      NotANumberCase{"Semicolon", "1;2"}, NotANumberCase{"Percent", "0.5%"},
                      NotANumberCase{"NoBreakSpaceInside",
                                     "0\xC2\xA0"
                                     "0"}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Shapes and what a read leaves alone

class PatternFileRead : public ::testing::Test {
protected:
    ScratchDirectory files_;
};

TEST_F(PatternFileRead, NoPatternsGivesArraysOfIndexZeroOnly)
{
    NetworkState state = PreFilledState();
    // With no patterns there is nothing to read after the fourth count, so the words behind it are
    // not examined and cause no error.
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("empty.net", "3 2 5 0 and nothing after it matters")));
    EXPECT_EQ(state.NumOutputs, 3);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.NumInputs, 5);
    EXPECT_EQ(state.NumPatterns, 0);
    EXPECT_EQ(state.NumTargets, 0);
    // The arrays have no rows from 1 on but keep their column counts, 5 for the inputs and 3 for
    // the outputs.
    EXPECT_EQ(state.InputPatterns, Table({}, 5));
    EXPECT_EQ(state.DesiredOutputs, Table({}, 3));
    EXPECT_EQ(state.OutputResponses, Table({}, 3));
    EXPECT_EQ(state.HiddenResponses, Table({}, 0));
    // The braces make a vector with one element of value 0. Parentheses would make an empty one.
    EXPECT_EQ(state.PatternOrder, std::vector<std::int16_t>{0});
}

TEST_F(PatternFileRead, SurplusValuesAndTextAfterTheLastDesiredOutputAreIgnored)
{
    NetworkState state;
    const auto error =
        ReadPatternFile(state, files_.Write("xor.net", XorNineLines + "7 8 9\nnotes: 1e999, inf ,,\n"));
    ASSERT_FALSE(error) << error->Message;
    ExpectXorProblem(state);
}

TEST_F(PatternFileRead, LeavesLayersWeightsSettingsAndFileNameAlone)
{
    const NetworkState before = PreFilledState();
    // The file describes 2 inputs and 1 output, while the state's layers are made for 7 and 3. A
    // reader that fitted the layers or weights to the file would be noticed here.
    NetworkState state = before;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("xor.net", XorNineLines)));
    ExpectSameNetwork(state, before);
    // The pattern arrays, in contrast, are all new: the old responses are gone.
    ExpectXorProblem(state);
}

struct KeepHiddenCase {
    std::string_view Name;
    // Copied into the state's flag of the same name: true keeps the state's hidden count, false
    // takes the file's.
    bool KeepHiddenCount;
    int ExpectedHidden;
    // The last column expected in HiddenResponses. It is not the same as the hidden count, because
    // a count taken from the file makes no columns.
    int ExpectedResponseColumns;
};

void PrintTo(const KeepHiddenCase& c, std::ostream* out) { *out << c.Name; }

class KeepHiddenCount : public ::testing::TestWithParam<KeepHiddenCase> {
protected:
    ScratchDirectory files_;
};

// The file says 7 hidden units and the state has 5. The file's count is a
// suggestion and sizes nothing; a kept count is the network's own.
TEST_P(KeepHiddenCount, DecidesWhichHiddenCountSizesTheHiddenResponses)
{
    NetworkState state = PreFilledState();
    state.KeepHiddenCount = GetParam().KeepHiddenCount;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("xor7.net", "1 7 2 4  0 0 0 1 1 0 1 1  0 1 1 0")));
    EXPECT_EQ(state.NumHidden, GetParam().ExpectedHidden);
    // The rows follow the file's 4 patterns in both cases; the flag decides about the columns
    // alone.
    EXPECT_EQ(state.HiddenResponses.LastRow(), 4);
    EXPECT_EQ(state.HiddenResponses.LastColumn(), GetParam().ExpectedResponseColumns);
    // Either way the hidden count is consumed: the first input is the fifth value.
    EXPECT_EQ(state.InputPatterns, Table({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2));
    EXPECT_EQ(state.DesiredOutputs, Table({{0}, {1}, {1}, {0}}, 1));
    EXPECT_EQ(state.NumInputs, 2);
    EXPECT_EQ(state.NumPatterns, 4);
}

// With the flag set, NumHidden stays 5 and the responses get 5 columns. With it clear, NumHidden
// becomes the file's 7 and the responses get none.
INSTANTIATE_TEST_SUITE_P(PatternFile, KeepHiddenCount,
                         ::testing::Values(KeepHiddenCase{"Set", true, 5, 5},
                                           KeepHiddenCase{"Clear", false, 7, 0}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PatternFileRead, KeptHiddenCountMustStillBeAValidCount)
{
    NetworkState state = PreFilledState();
    state.KeepHiddenCount = true;
    // Copied after the flag is set, so that the comparison starts from exactly the state the
    // reader was given.
    const NetworkState before = state;
    // The hidden count of -2 would not be used, since the state keeps its own 5, but a header with
    // an invalid count is refused all the same.
    const auto error = ReadPatternFile(state, files_.Write("bad.net", "1 -2 2 4  0 0 0 1 1 0 1 1  0 1 1 0"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::CountOutOfRange);
    ExpectSameProblem(state, before);
}

TEST_F(PatternFileRead, EveryValueOfALargeFileLandsInItsPlace)
{
    // 1797 patterns of 64 inputs and 10 outputs; every value tells its own
    // place and is exactly representable, so the expected doubles are exact.
    constexpr int Patterns = 1797, Inputs = 64, Outputs = 10;
    std::ostringstream file;
    file << Outputs << ' ' << 30 << ' ' << Inputs << ' ' << Patterns << '\n';
    // Input 7 of pattern 3 is written as 307.25. Inputs go up to 64, below the factor of 100, so
    // no two places share a value, and an exchanged row or column shows.
    for (int p = 1; p <= Patterns; ++p)
        for (int i = 1; i <= Inputs; ++i) file << p * 100 + i << ".25" << (i == Inputs ? '\n' : ',');
    // Output 2 of pattern 3 is written as -3E2, which is -300. This also takes negative numbers
    // and exponents through a file of many blocks.
    for (int p = 1; p <= Patterns; ++p)
        for (int k = 1; k <= Outputs; ++k) file << -p << "E" << k << (k == Outputs ? '\n' : ' ');
    NetworkState state;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("digits.net", file.str())));
    // 1797 x 10 = 17,970 desired outputs, within the limit of 32,767.
    ASSERT_EQ(state.NumTargets, Patterns * Outputs);
    for (int p = 1; p <= Patterns; ++p) {
        for (int i = 1; i <= Inputs; ++i)
            ASSERT_EQ(state.InputPatterns(p, i), p * 100 + i + 0.25) << "pattern " << p << " input " << i;
        // The largest product is 1797 x 10^10, too large for a 32-bit int but well below 2^53, so
        // the conversion to double loses nothing.
        std::int64_t power = 1;
        for (int k = 1; k <= Outputs; ++k) {
            power *= 10;
            ASSERT_EQ(state.DesiredOutputs(p, k), static_cast<double>(-p * power))
                << "pattern " << p << " output " << k;
        }
    }
}

TEST_F(PatternFileRead, AcceptsTheLargestCountOfDesiredOutputs)
{
    std::string contents = "1 0 0 32767\n";
    // The last desired output alone is 1. Finding it at index 32767 shows that the values were
    // neither cut off nor shifted.
    for (int p = 1; p <= 32767; ++p) contents += p == 32767 ? "1\n" : "0\n";
    NetworkState state;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("limit.net", contents)));
    EXPECT_EQ(state.NumTargets, 32767);
    EXPECT_EQ(state.DesiredOutputs(32767, 1), 1);
    // An index from 1 to 32767 needs 32,768 elements, one more than the largest 16-bit signed
    // number. The size must therefore not be computed in 16 bits.
    EXPECT_EQ(state.PatternOrder.size(), 32768u);
}

// ---------------------------------------------------------------------------
// Refused files: the message says what and where, and the state is untouched

struct ErrorCase {
    std::string_view Name;
    std::string Contents;
    PatternFileProblem Problem;
    // Counted from 1 over the whole file, header included. It is 0 when the problem is not tied to
    // a single value, as with a file that ends early.
    std::int64_t ValueNumber;
    // Counted from 1, blank lines included, and 0 under the same condition as the value number.
    std::int64_t LineNumber;
    // Set, together with the number found, for files that end early; the other cases expect 0 in
    // both. While the header is incomplete the total is not known yet, and the expected number is
    // just the 4 header values.
    std::int64_t ValuesExpected;
    std::int64_t ValuesFound;
    // Pieces that must occur somewhere in the message. The full wording is left open, so a
    // rephrased message need not break every case.
    std::vector<std::string> MessageParts;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.Name; }

class RefusedFile : public ::testing::TestWithParam<ErrorCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(RefusedFile, IsReportedAndChangesNothing)
{
    const ErrorCase& c = GetParam();
    const NetworkState before = PreFilledState();
    NetworkState state = before;
    const auto error = ReadPatternFile(state, files_.Write("bad.net", c.Contents));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, c.Problem);
    EXPECT_EQ(error->ValueNumber, c.ValueNumber);
    EXPECT_EQ(error->LineNumber, c.LineNumber);
    EXPECT_EQ(error->ValuesExpected, c.ValuesExpected);
    EXPECT_EQ(error->ValuesFound, c.ValuesFound);
    // The quotes stand directly around the name: the message gives the file's name without the
    // directory, although the reader was called with the full path.
    EXPECT_NE(error->Message.find("\"bad.net\""), std::string::npos) << error->Message;
    for (const std::string& part : c.MessageParts)
        EXPECT_NE(error->Message.find(part), std::string::npos)
            << "\"" << part << "\" in: " << error->Message;
    // Both halves of the state are compared, so an error found late in the file, such as a bad
    // last value, must not leave the new counts or half-filled arrays behind.
    ExpectSameProblem(state, before);
    ExpectSameNetwork(state, before);
}

using P = PatternFileProblem;

INSTANTIATE_TEST_SUITE_P(
    PatternFile, RefusedFile,
    ::testing::Values(
        ErrorCase{"LetterAmongInputs",
                  "1 2 2 4\n0 0\n0 x\n1 0\n1 1\n0 1 1 0\n",
                  P::NotANumber,
                  8,
                  3,
                  0,
                  0,
                  {"value 8", "line 3", "\"x\"", "not a number"}},
        ErrorCase{"LetterOForZero",
                  "1,2,2,4\r\n0,0\r\n0,1\r\n1,O.5\r\n1,1\r\n0,1,1,0\r\n",
                  P::NotANumber,
                  10,
                  4,
                  0,
                  0,
                  {"value 10", "line 4", "\"O.5\""}},
        ErrorCase{"LinesEndingInLoneCr", "1 2 2 4\r0 0\r\r0 ?\r", P::NotANumber, 8, 4, 0, 0, {"line 4"}},
        ErrorCase{"SemicolonsAreNoSeparators", "1;2;2;4\n", P::NotANumber, 1, 1, 0, 0, {"\"1;2;2;4\""}},
        ErrorCase{"ControlCharacterShownByItsCode",
                  "1 2 2 4 0 0 0 1\x01 1",
                  P::NotANumber,
                  8,
                  1,
                  0,
                  0,
                  {"\"1<U+0001>\""}},
        ErrorCase{"InputTooLarge",
                  "1 2 2 4\n0 0\n0 1e999\n1 0\n1 1\n0 1 1 0\n",
                  P::NumberTooLarge,
                  8,
                  3,
                  0,
                  0,
                  {"value 8", "line 3", "\"1e999\"", "too large"}},
        ErrorCase{"DesiredOutputTooLarge",
                  "1 2 2 4 0 0 0 1 1 0 1 1 0 -0.001E+312 1 0",
                  P::NumberTooLarge,
                  14,
                  1,
                  0,
                  0,
                  {"\"-0.001E+312\""}},
        ErrorCase{"FourHundredDigits",
                  "1 0 1 1 1" + std::string(400, '0') + " 0",
                  P::NumberTooLarge,
                  5,
                  1,
                  0,
                  0,
                  {"value 5"}},
        ErrorCase{"FractionalOutputs",
                  "2.5 2 2 4\n",
                  P::NotWholeNumber,
                  1,
                  1,
                  0,
                  0,
                  {"number of outputs", "whole number from 0 to 32767", "\"2.5\""}},
        ErrorCase{"NegativeHidden",
                  "1 -1 2 4\n",
                  P::CountOutOfRange,
                  2,
                  1,
                  0,
                  0,
                  {"number of hidden units", "32767", "\"-1\""}},
        ErrorCase{"TooManyInputs",
                  "1 2 32768 4\n",
                  P::CountOutOfRange,
                  3,
                  1,
                  0,
                  0,
                  {"number of inputs", "32767", "\"32768\""}},
        ErrorCase{"TooManyPatterns",
                  "1\n2\n2\n4E4\n",
                  P::CountOutOfRange,
                  4,
                  4,
                  0,
                  0,
                  {"number of patterns", "32767", "\"4E4\""}},
        ErrorCase{"NegativeFractionalPatterns",
                  "1 2 2 -0.5",
                  P::NotWholeNumber,
                  4,
                  1,
                  0,
                  0,
                  {"number of patterns"}},
        ErrorCase{"HeaderValueTooLarge",
                  "1 2 2 1e999",
                  P::CountOutOfRange,
                  4,
                  1,
                  0,
                  0,
                  {"number of patterns", "\"1e999\""}},
        ErrorCase{"TooManyDesiredOutputs",
                  "2 0 0 16384",
                  P::TooManyTargets,
                  0,
                  0,
                  0,
                  0,
                  {"2 outputs", "16384 patterns", "32768", "32767"}},
        ErrorCase{"OneDesiredOutputTooFew",
                  "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0\n1\n1\n",
                  P::EndsEarly,
                  0,
                  0,
                  16,
                  15,
                  {"15 values", "16", "desired output 1 of pattern 4"}},
        ErrorCase{"InputsCutShort",
                  "1 2 2 4\n0 0\n0\n",
                  P::EndsEarly,
                  0,
                  0,
                  16,
                  7,
                  {"7 values", "16", "input 2 of pattern 2"}},
        ErrorCase{"HeaderCutShort",
                  "1 2 2\n",
                  P::EndsEarly,
                  0,
                  0,
                  4,
                  3,
                  {"3 values", "4 header values", "number of patterns"}},
        ErrorCase{"EmptyFile", "", P::EndsEarly, 0, 0, 4, 0, {"0 values", "number of outputs"}},
        ErrorCase{"OnlySeparators", ",,\r\n\t \n", P::EndsEarly, 0, 0, 4, 0, {"0 values"}},
        // Over a billion values claimed by a file of fifteen characters.
        ErrorCase{"HugeClaimWithoutValues",
                  "1 0 32767 32767",
                  P::EndsEarly,
                  0,
                  0,
                  1'073'709'060,
                  4,
                  {"4 values", "1073709060", "input 1 of pattern 1"}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PatternFileRead, LongOffendingTextIsShortenedInTheMessage)
{
    NetworkState state;
    const auto error =
        ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1 " + std::string(100, 'a') + " 0"));
    ASSERT_TRUE(error);
    // The closing quote comes after the dots, so the message shows exactly 24 letters followed by
    // "...".
    EXPECT_NE(error->Message.find("\"" + std::string(24, 'a') + "...\""), std::string::npos)
        << error->Message;
    // The check above could also pass if the full text stood elsewhere in the message. No run of
    // 25 letters may appear anywhere.
    EXPECT_EQ(error->Message.find(std::string(25, 'a')), std::string::npos) << error->Message;
}

TEST_F(PatternFileRead, ShorteningNeverSplitsACharacter)
{
    // 23 ASCII letters, then a two-byte character across the 24-byte cut.
    const std::string text = std::string(23, 'a') + "\xC3\xA9" + std::string(10, 'b');
    NetworkState state;
    const auto error = ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1 " + text + " 0"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message.find("\"" + std::string(23, 'a') + "...\""), std::string::npos)
        << error->Message;
}

// The ways a path can fail to name a regular file that the reader can open. UnopenablePath() turns
// each into a real path.
enum class NotAFile { Missing, Folder, NamedPipe, Device };

struct UnopenableCase {
    std::string_view Name;
    NotAFile Kind;
    std::string MessagePart;   // what the message says the path is
};

void PrintTo(const UnopenableCase& c, std::ostream* out) { *out << c.Name; }

// A path that names something other than a readable regular file.
std::string UnopenablePath(const ScratchDirectory& files, NotAFile kind)
{
    // One name serves three of the kinds. For the missing file nothing is made at this path.
    const std::string path = files.PathOf("absent.net");
    switch (kind) {
    case NotAFile::Missing:
        break;
    case NotAFile::Folder:
        fs::create_directory(path);
        break;
    case NotAFile::NamedPipe:
        // An EXPECT, because a function that returns a value cannot use ASSERT. A pipe that could
        // not be made is thus still reported.
        EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
        break;
    case NotAFile::Device:
        // A device that exists on the system already, so nothing has to be made in the scratch
        // directory.
        return "/dev/null";
    }
    return path;
}

class UnopenableFile : public ::testing::TestWithParam<UnopenableCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(UnopenableFile, IsNamedAndChangesNothing)
{
    const std::string path = UnopenablePath(files_, GetParam().Kind);
    // An ordinary open of a named pipe for reading waits until some process opens it for writing.
    // The releaser has to be in place before the read starts, and it lives until the end of the
    // test.
    const test::PipeReleaser releaser(path);
    const NetworkState before = PreFilledState();
    NetworkState state = before;
    const auto error = ReadPatternFile(state, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::CannotOpen);
    // Here the message quotes the whole path, unlike the messages about a file's contents, which
    // give its name alone.
    EXPECT_NE(error->Message.find("\"" + path + "\" cannot be opened: " + GetParam().MessagePart),
              std::string::npos)
        << error->Message;
    ExpectSameProblem(state, before);
    ExpectSameNetwork(state, before);
}

// The header check opens the file on its own account, so it has to turn away the same paths, with
// the same words.
TEST_P(UnopenableFile, IsRefusedByTheHeaderCheck)
{
    const std::string path = UnopenablePath(files_, GetParam().Kind);
    const test::PipeReleaser releaser(path);
    const PatternFileHeaderResult result = ReadPatternFileHeader(path);
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->Problem, PatternFileProblem::CannotOpen);
    EXPECT_NE(result.Error->Message.find("\"" + path + "\" cannot be opened: " + GetParam().MessagePart),
              std::string::npos)
        << result.Error->Message;
}

// The text for the missing file is the system's own for that error. The other three say what was
// found at the path instead.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, UnopenableFile,
    ::testing::Values(UnopenableCase{"Missing", NotAFile::Missing, "No such file or directory."},
                      UnopenableCase{"Folder", NotAFile::Folder, "it is a folder, not a regular file."},
                      UnopenableCase{"NamedPipe", NotAFile::NamedPipe,
                                     "it is a named pipe, not a regular file."},
                      UnopenableCase{"Device", NotAFile::Device, "it is a device, not a regular file."}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The header check

struct HeaderCase {
    std::string_view Name;
    std::string Contents;
    std::optional<PatternFileProblem> Problem;   // empty when the header is good
    // Filled for good headers in the order of the file: outputs, hidden units, inputs, patterns.
    // Cases with a problem leave it empty, and the test does not look at it.
    PatternFileHeader Expected;
    std::string MessagePart;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.Name; }

class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(HeaderCheck, ReadsOnlyTheFourCounts)
{
    const HeaderCase& c = GetParam();
    const PatternFileHeaderResult result = ReadPatternFileHeader(files_.Write("next.net", c.Contents));
    // A good header is compared count by count and ends the test here. What follows applies to
    // refused headers.
    if (!c.Problem) {
        ASSERT_FALSE(result.Error) << result.Error->Message;
        EXPECT_EQ(result.Header.NumOutputs, c.Expected.NumOutputs);
        EXPECT_EQ(result.Header.NumHidden, c.Expected.NumHidden);
        EXPECT_EQ(result.Header.NumInputs, c.Expected.NumInputs);
        EXPECT_EQ(result.Header.NumPatterns, c.Expected.NumPatterns);
        return;
    }
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->Problem, *c.Problem);
    EXPECT_NE(result.Error->Message.find("\"next.net\""), std::string::npos) << result.Error->Message;
    EXPECT_NE(result.Error->Message.find(c.MessagePart), std::string::npos) << result.Error->Message;
}

// The counts alone are judged. Four times 32767 passes, although reading such a file would fail on
// its number of targets. In the block case 65,528 blanks and "1 2 2 " fill 65,534 bytes, so "32"
// ends the first block and "767" starts the next; a reader that stopped there would report 32
// patterns. The last case must not wrap round: in 16 bits -32769 would become 32767, a valid
// count.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, HeaderCheck,
    ::testing::Values(
        HeaderCase{"Xor", XorNineLines, {}, {1, 2, 2, 4}, ""},
        HeaderCase{"HeaderAlone", "8,3,8,8", {}, {8, 3, 8, 8}, ""},
        HeaderCase{"RestNotExamined", "3 4 4 150 this is not a pattern", {}, {3, 4, 4, 150}, ""},
        HeaderCase{"LargestCounts", "32767 32767 32767 32767", {}, {32767, 32767, 32767, 32767}, ""},
        HeaderCase{"WholeNumbersWithPoint", "1.0 0 2E0 4.", {}, {1, 0, 2, 4}, ""},
        // The reader reads in blocks of 64 KiB: a header past the first block,
        // and a fourth value cut in two by its end, are read whole.
        HeaderCase{"AfterManyBlankLines", std::string(100000, '\n') + "1 2 2 4 0", {}, {1, 2, 2, 4}, ""},
        HeaderCase{"FourthValueAcrossABlock",
                   std::string(65536 - 8, ' ') + "1 2 2 32767 0",
                   {},
                   {1, 2, 2, 32767},
                   ""},
        HeaderCase{
            "FourthValueEndsTheFile", std::string(65536 - 8, ' ') + "1 2 2 32767", {}, {1, 2, 2, 32767}, ""},
        HeaderCase{"TooFewValues", "1 2 3\n", PatternFileProblem::EndsEarly, {}, "3 values"},
        HeaderCase{"NotANumber", "1 two 2 4", PatternFileProblem::NotANumber, {}, "\"two\""},
        HeaderCase{"NotWhole", "1 2.5 2 4", PatternFileProblem::NotWholeNumber, {}, "number of hidden units"},
        HeaderCase{
            "Beyond16Bits", "1 2 40000 4", PatternFileProblem::CountOutOfRange, {}, "number of inputs"},
        HeaderCase{"Negative", "-1 2 2 4", PatternFileProblem::CountOutOfRange, {}, "number of outputs"},
        HeaderCase{"BelowSigned16Bits",
                   "1 2 2 -32769",
                   PatternFileProblem::CountOutOfRange,
                   {},
                   "number of patterns"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Bytes this process has read through read(2) and its kin so far.
std::optional<std::uint64_t> BytesReadSoFar()
{
    // Linux gives the figures as lines of a name and a number. The line used here counts all bytes
    // that read calls returned, including those served from the page cache, so a file that was
    // just written does not hide its reads.
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    // Reached when the file cannot be opened or has no such line, and the test then skips itself.
    return std::nullopt;
}

TEST(PatternFileHeaderCheck, ReadsOnlyTheStartOfALongFile)
{
    ScratchDirectory files;
    // A header, then 16 MB of values: the header check looks at none of them.
    std::string contents = "1 2 2 32767\n";
    // One allocation up front instead of repeated growth while the 16 MiB are put together.
    contents.reserve(16 << 20);
    while (contents.size() < (16u << 20)) contents += "0.25 0.75\n";
    const std::string path = files.Write("long.net", contents);
    // Taken after the file is written and just before the check, so that little but the header
    // check falls between the two readings.
    const auto before = BytesReadSoFar();
    if (!before) GTEST_SKIP() << "/proc/self/io cannot be read here";
    const PatternFileHeaderResult result = ReadPatternFileHeader(path);
    const auto after = BytesReadSoFar();
    ASSERT_FALSE(result.Error) << result.Error->Message;
    EXPECT_EQ(result.Header.NumPatterns, 32767);
    ASSERT_TRUE(after);
    // Not an exact figure, because reading the counters adds some bytes of its own. One MiB leaves
    // ample room for that and for a block of 64 KiB, yet is far below the 16 MiB of the whole
    // file.
    EXPECT_LT(*after - *before, 1u << 20);
}

// ---------------------------------------------------------------------------
// The bundled examples

struct SpotValue {
    // Chooses the array that Pattern and Unit point into. Both of those count from 1.
    bool Desired;   // DesiredOutputs, otherwise InputPatterns
    int Pattern;
    int Unit;
    double Value;
};

struct ExampleCase {
    std::string_view File;
    // In the order of the file's header, so a case can be compared with the first line of its
    // example.
    int Outputs, Hidden, Inputs, Patterns;
    std::vector<SpotValue> Spots;
};

void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.File; }

class BundledExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(BundledExample, ReadsWithItsDocumentedShape)
{
    const ExampleCase& c = GetParam();
    // The directory is a macro that the build has to define. The examples are read where they lie
    // and are not copied first.
    const std::string path = std::string(TOLVANE_EXAMPLES_DIR) + "/" + std::string(c.File);
    NetworkState state;
    const auto error = ReadPatternFile(state, path);
    ASSERT_FALSE(error) << error->Message;
    EXPECT_EQ(state.NumOutputs, c.Outputs);
    EXPECT_EQ(state.NumHidden, c.Hidden);
    EXPECT_EQ(state.NumInputs, c.Inputs);
    EXPECT_EQ(state.NumPatterns, c.Patterns);
    // Not stored in the case, since it follows from it: 3 outputs x 150 patterns give 450 for the
    // iris file.
    EXPECT_EQ(state.NumTargets, c.Outputs * c.Patterns);
    for (const SpotValue& spot : c.Spots) {
        // A reference, so that the array is not copied for each of the spot checks.
        const Array2D<double>& array = spot.Desired ? state.DesiredOutputs : state.InputPatterns;
        EXPECT_EQ(array(spot.Pattern, spot.Unit), spot.Value)
            << (spot.Desired ? "desired output " : "input ") << spot.Unit << " of pattern " << spot.Pattern;
    }

    // The same file goes through the header check as well, so the two ways of reading a header are
    // held to one result.
    const PatternFileHeaderResult header = ReadPatternFileHeader(path);
    ASSERT_FALSE(header.Error);
    EXPECT_EQ(header.Header.NumOutputs, c.Outputs);
    EXPECT_EQ(header.Header.NumHidden, c.Hidden);
    EXPECT_EQ(header.Header.NumInputs, c.Inputs);
    EXPECT_EQ(header.Header.NumPatterns, c.Patterns);
}

// The spots are chosen so that a shifted or exchanged array shows. Pattern 16 of the parity file
// has input 4 set but wants 0, and pattern 3 of the encoder has input 3 set and input 4 clear. For
// the iris file, the first and last patterns and two in between are looked at, with a 1 wanted
// from output 1, 2 and 3 in turn.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, BundledExample,
    ::testing::Values(
        ExampleCase{
            "xor.net", 1, 2, 2, 4, {{false, 3, 1, 1}, {false, 3, 2, 0}, {true, 4, 1, 0}, {true, 2, 1, 1}}},
        ExampleCase{
            "parity4.net",
            1,
            4,
            4,
            16,
            {{false, 16, 4, 1}, {false, 11, 2, 0}, {true, 2, 1, 1}, {true, 8, 1, 1}, {true, 16, 1, 0}}},
        ExampleCase{"encoder838.net",
                    8,
                    3,
                    8,
                    8,
                    {{false, 3, 3, 1}, {false, 3, 4, 0}, {true, 8, 8, 1}, {true, 8, 7, 0}}},
        ExampleCase{"iris.net",
                    3,
                    4,
                    4,
                    150,
                    {{false, 1, 1, 0.222222},
                     {false, 1, 3, 0.0677966},
                     {false, 77, 2, 0.333333},
                     {false, 150, 4, 0.708333},
                     {true, 1, 1, 1},
                     {true, 1, 2, 0},
                     {true, 51, 2, 1},
                     {true, 150, 3, 1},
                     {true, 150, 1, 0}}}),
    [](const auto& info) {
        // GoogleTest allows letters, digits and underscores in the name of a case, so the part
        // from the point on is cut off: "xor.net" becomes "xor".
        std::string name(info.param.File);
        return name.substr(0, name.find('.'));
    });

// ---------------------------------------------------------------------------
// Header counts: the exact decimal value of the text must be a whole number
// from 0 to 32,767, whatever double it would round to

struct CountCase {
    std::string_view Name;
    std::string_view Text;
    std::optional<PatternFileProblem> Problem;   // empty when accepted
    // The count expected when the text is accepted. For refused texts it is 0 and is not looked
    // at.
    std::int32_t Expected;
};

// Prints the number as written, since its spelling is what the case is about.
void PrintTo(const CountCase& c, std::ostream* out) { *out << c.Text; }

class HeaderCount : public ::testing::TestWithParam<CountCase> {};

// The text is the hidden count of a file with one output, one input and no
// patterns, read both by the reader and by the header check.
TEST_P(HeaderCount, IsJudgedOnItsExactDecimalValue)
{
    const CountCase& c = GetParam();
    NetworkState state;
    // With no patterns the file needs no values after the header, so nothing but the count itself
    // can make the read fail.
    const auto error = ReadPatternText(state, "1 " + std::string(c.Text) + " 1 0", "count.net");
    ScratchDirectory files;
    const PatternFileHeaderResult header =
        ReadPatternFileHeader(files.Write("count.net", "1 " + std::string(c.Text) + " 1 0"));
    if (!c.Problem) {
        ASSERT_FALSE(error) << error->Message;
        EXPECT_EQ(state.NumHidden, c.Expected);
        ASSERT_FALSE(header.Error) << header.Error->Message;
        EXPECT_EQ(header.Header.NumHidden, c.Expected);
        return;
    }
    // If a text was accepted by mistake, the failure shows which count it was taken for.
    ASSERT_TRUE(error) << "read as " << state.NumHidden;
    EXPECT_EQ(error->Problem, *c.Problem);
    EXPECT_EQ(error->ValueNumber, 2);
    // Both kinds of problem share this sentence, so it is the problem code that tells a fraction
    // from a count out of range.
    EXPECT_NE(error->Message.find("number of hidden units must be a whole number from 0 to 32767"),
              std::string::npos)
        << error->Message;
    ASSERT_TRUE(header.Error);
    EXPECT_EQ(header.Error->Problem, *c.Problem);
}

constexpr auto NotWhole = PatternFileProblem::NotWholeNumber;
constexpr auto OutOfRange = PatternFileProblem::CountOutOfRange;

// Judging the rounded double would let "2.00000000000000001" pass as 2 and "1e-400" as 0. In the
// other direction "1e400" is whole although no double can hold it, so it is out of range and not a
// fraction. Being whole is judged before the range: "32767.5" and "-0.5" are refused as fractions.
// An exponent of twenty digits must not overflow either, and with a zero in front of it the count
// is simply 0.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, HeaderCount,
    ::testing::Values(
        CountCase{"Plain", "4", {}, 4}, CountCase{"PointZero", "4.0", {}, 4},
        CountCase{"TrailingPoint", "4.", {}, 4}, CountCase{"NegativeExponent", "40E-1", {}, 4},
        CountCase{"FractionTimesTen", "0.4e1", {}, 4}, CountCase{"NoLeadingDigit", ".4E1", {}, 4},
        CountCase{"ZerosAfterThePointCut", "120e-1", {}, 12},
        CountCase{"ExponentAddsZeros", "15E3", {}, 15000}, CountCase{"PlusSign", "+7", {}, 7},
        CountCase{"NegativeZero", "-0", {}, 0}, CountCase{"NegativeZeroFraction", "-0.0e5", {}, 0},
        CountCase{"ZeroWithHugeExponent", "0e99999999999999999999", {}, 0},
        CountCase{"Largest", "32767", {}, 32767}, CountCase{"LargestScientific", "3.2767E4", {}, 32767},
        CountCase{"LargestPadded", "000032767.000", {}, 32767},
        CountCase{"LargestFromBelow", "327670e-1", {}, 32767},
        // Whole as doubles, but not as written.
        CountCase{"FarBelowOne", "1e-400", NotWhole, 0},
        CountCase{"TwoAndATinyBit", "2.00000000000000001", NotWhole, 0},
        CountCase{"JustBelowLargest", "32766.99999999999999999", NotWhole, 0},
        CountCase{"HugeNegativeExponent", "1e-99999999999999999999", NotWhole, 0},
        CountCase{"Tenth", "1E-1", NotWhole, 0}, CountCase{"Half", "2.5", NotWhole, 0},
        CountCase{"NegativeHalf", "-0.5", NotWhole, 0}, CountCase{"NegativeOne", "-1", OutOfRange, 0},
        CountCase{"OneAboveLargest", "32768", OutOfRange, 0},
        CountCase{"LargestAndAHalf", "32767.5", NotWhole, 0},
        CountCase{"HundredThousand", "1e5", OutOfRange, 0},
        CountCase{"BeyondDoubles", "1e400", OutOfRange, 0},
        CountCase{"TwentyDigits", "99999999999999999999", OutOfRange, 0},
        CountCase{"NegativeBeyondDoubles", "-1e400", OutOfRange, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// Text quoted in messages shows what cannot be seen

struct VisibleCase {
    std::string_view Name;
    std::string_view Text;
    std::string_view Shown;
};

void PrintTo(const VisibleCase& c, std::ostream* out) { *out << c.Name; }

class ShownInMessages : public ::testing::TestWithParam<VisibleCase> {};

TEST_P(ShownInMessages, MakesInvisibleCharactersVisible)
{
    // Calls the function directly, without a file, so the result can be compared in full, with no
    // message around it.
    EXPECT_EQ(VisibleText(GetParam().Text), GetParam().Shown);
}

// Three rules show in the table. Valid characters that can be seen stay as they are; valid ones
// that cannot are shown as <U+...> with at least four digits; bytes that form no valid UTF-8 are
// shown one by one as <0x..>. The last rule also covers overlong forms, surrogates and values
// beyond Unicode. The null character case passes a length of 3, because a string_view made from
// the literal alone would end at the null byte.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, ShownInMessages,
    ::testing::Values(VisibleCase{"PlainText", "1.5E-3x", "1.5E-3x"},
                      VisibleCase{"AccentedLetter", "caf\xC3\xA9", "caf\xC3\xA9"},
                      VisibleCase{"EuroSign", "5\xE2\x82\xAC", "5\xE2\x82\xAC"},
                      VisibleCase{"Emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
                      VisibleCase{"NoBreakSpace",
                                  "0\xC2\xA0"
                                  "0",
                                  "0<U+00A0>0"},
                      VisibleCase{"Tab", "a\tb", "a<U+0009>b"},
                      VisibleCase{"NullCharacter",
                                  std::string_view("1\0"
                                                   "2",
                                                   3),
                                  "1<U+0000>2"},
                      VisibleCase{"ControlA", "1\x01", "1<U+0001>"},
                      VisibleCase{"Delete", "\x7F", "<U+007F>"},
                      VisibleCase{"NextLine", "\xC2\x85", "<U+0085>"},
                      VisibleCase{"SoftHyphen",
                                  "1\xC2\xAD"
                                  "0",
                                  "1<U+00AD>0"},
                      VisibleCase{"EmSpace", "\xE2\x80\x83", "<U+2003>"},
                      VisibleCase{"ZeroWidthSpace",
                                  "1\xE2\x80\x8B"
                                  "2",
                                  "1<U+200B>2"},
                      VisibleCase{"LineSeparator", "\xE2\x80\xA8", "<U+2028>"},
                      VisibleCase{"NarrowNoBreakSpace", "\xE2\x80\xAF", "<U+202F>"},
                      VisibleCase{"WordJoiner", "\xE2\x81\xA0", "<U+2060>"},
                      VisibleCase{"IdeographicSpace", "\xE3\x80\x80", "<U+3000>"},
                      VisibleCase{"ByteOrderMarkInside", "1\xEF\xBB\xBF", "1<U+FEFF>"},
                      VisibleCase{"LanguageTag", "\xF3\xA0\x80\x81", "<U+E0001>"},
                      VisibleCase{"ByteFF", "\xFF", "<0xFF>"},
                      VisibleCase{"LoneLeadByte",
                                  "\xC3"
                                  "1",
                                  "<0xC3>1"},
                      VisibleCase{"LoneContinuationByte", "\x80", "<0x80>"},
                      VisibleCase{"CutSequence", "\xE2\x82", "<0xE2><0x82>"},
                      VisibleCase{"OverlongZero", "\xC0\xB0", "<0xC0><0xB0>"},
                      VisibleCase{"OverlongThreeBytes", "\xE0\x80\xB0", "<0xE0><0x80><0xB0>"},
                      VisibleCase{"Surrogate", "\xED\xA0\x80", "<0xED><0xA0><0x80>"},
                      VisibleCase{"BeyondUnicode", "\xF4\x90\x80\x80", "<0xF4><0x90><0x80><0x80>"},
                      VisibleCase{"Latin1Bytes", "1\xE9", "1<0xE9>"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(PatternFileRead, NoBreakSpaceBetweenTwoValuesIsShownInTheMessage)
{
    NetworkState state;
    // A no-break space does not separate values, so "0", the space and the next "0" are one text,
    // value 5 after the four counts. In an editor this looks like two good numbers, which is why
    // the message has to show the character.
    const auto error = ReadPatternFile(state,
                                       files_.Write("nbsp.net",
                                                    "1 0 1 1 0\xC2\xA0"
                                                    "0 1"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::NotANumber);
    EXPECT_NE(error->Message.find("value 5 (line 1) is \"0<U+00A0>0\", which is not a number"),
              std::string::npos)
        << error->Message;
}

TEST_F(PatternFileRead, FileNameThatIsNotValidTextIsShownVisibly)
{
    NetworkState state;
    // Linux file names are plain bytes and need not be valid UTF-8. The "x" in the header is there
    // to provoke a message that quotes the name.
    const auto error = ReadPatternFile(state, files_.Write("bad\xFF.net", "1 x"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message.find("\"bad<0xFF>.net\""), std::string::npos) << error->Message;
}

TEST_F(PatternFileRead, ShorteningKeepsAnInvalidByteRunWhole)
{
    // 30 bytes that are not text: shortened to 24, each shown by its code.
    NetworkState state;
    // Stepping back to the start of a character, as the shortening does for a split letter, finds
    // no start among these bytes. It must not go all the way back and leave an empty quote.
    const auto error =
        ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1 " + std::string(30, '\x80') + " 0"));
    ASSERT_TRUE(error);
    std::string shown;
    // Shortening counts the bytes of the original text, not of the shown form: 24 bytes become 24
    // codes of six characters each.
    for (int i = 0; i < 24; ++i) shown += "<0x80>";
    EXPECT_NE(error->Message.find("\"" + shown + "...\""), std::string::npos) << error->Message;
}

// ---------------------------------------------------------------------------
// Memory: nothing is sized from the suggested hidden count, and a problem
// that would not fit is refused before anything is made

std::string ExpectUnchanged(const NetworkState& after, const NetworkState& before)
{
    // Returns its finding as text instead of using EXPECT, because it is called inside the
    // function run under the memory limit, whose result is a string. The arrays compared include
    // those the refused read would have had to make anew.
    if (after.NumOutputs != before.NumOutputs || after.NumHidden != before.NumHidden
        || after.NumInputs != before.NumInputs || after.NumPatterns != before.NumPatterns
        || after.InputPatterns != before.InputPatterns || after.HiddenResponses != before.HiddenResponses
        || after.PatternOrder != before.PatternOrder)
        return "the refused read changed the state";
    return "";
}

// Zero outputs and zero inputs for 32767 patterns need no values after the header, so the short
// text is a complete file.
TEST(PatternFileMemory, SuggestedHiddenCountSizesNothing)
{
    // 16 bytes that once asked for 8.6 GB of hidden responses.
    EXPECT_EQ(test::RunUnderMemoryLimit(256u << 20,
                                        [] {
                                            NetworkState state;
                                            const auto error =
                                                ReadPatternText(state, "0 32767 0 32767", "big.net");
                                            // All returns of the lambda must have the same type
                                            // for it to be deduced. That is why the literals below
                                            // are wrapped in std::string.
                                            if (error) return error->Message;
                                            if (state.NumHidden != 32767 || state.NumPatterns != 32767)
                                                return std::string("wrong counts");
                                            // The count is kept as a suggestion, but the responses
                                            // have no column from 1 on. Sized from it, they would
                                            // need at least 32768 x 32768 x 8 bytes, about 8.6 GB,
                                            // against a limit of 256 MiB.
                                            if (state.HiddenResponses.LastColumn() != 0)
                                                return std::string("hidden responses sized from the file");
                                            return std::string();
                                        }),
              "");
}

// The 64 KB file "1 32767 32767 1 ..." reads in little memory; only the
// network for it would be huge, and that is the setup page's to refuse.
TEST(PatternFileMemory, WideFileReadsUnderALimit)
{
    // One pattern of 32767 inputs and one output. The inputs are all 1 and the desired output is
    // 0, so a value that slips from one array into the other is noticed.
    std::string contents = "1 32767 32767 1\n";
    for (int i = 0; i < 32767; ++i) contents += "1\n";
    contents += "0\n";
    EXPECT_EQ(test::RunUnderMemoryLimit(256u << 20,
                                        [&contents] {
                                            NetworkState state;
                                            const auto error = ReadPatternText(state, contents, "wide.net");
                                            if (error) return error->Message;
                                            if (state.InputPatterns(1, 32767) != 1
                                                || state.DesiredOutputs(1, 1) != 0)
                                                return std::string("values misplaced");
                                            // The read takes 32767 hidden units as its suggestion.
                                            // With 32767 inputs that would mean more than a
                                            // billion weights, and this step has to refuse them by
                                            // its status instead of trying to make them.
                                            const DimensionOutcome outcome = TryDimensionLayers(state);
                                            if (outcome.Status != DimensionStatus::TooLarge)
                                                return std::string("the network was not refused");
                                            return std::string();
                                        }),
              "");
}

// A generalisation file read for a network of 32,767 hidden units: the kept
// count sizes the hidden responses, 32,768 x 32,776 doubles.
NetworkState NetworkOfManyHiddenUnits()
{
    NetworkState state;
    state.NumHidden = 32767;
    state.NumInputs = 1;
    state.NumOutputs = 1;
    // Without this flag the file's hidden count would replace the 32767, no response columns would
    // be made and the read would fit easily.
    state.KeepHiddenCount = true;
    // Kept tiny, unlike what the counts would call for, so that the starting state itself fits
    // under the limit. The value set below lets a change show.
    state.HiddenResponses.Dimension(1, 3);
    state.HiddenResponses(1, 2) = 0.5;
    return state;
}

std::string ManyPatterns()
{
    // One input and one desired output for each of 32767 patterns, hence 2 x 32767 zeros. The
    // hidden count of 0 is read but gives way to the kept one.
    std::string contents = "1 0 1 32767\n";
    for (int i = 0; i < 2 * 32767; ++i) contents += "0\n";
    return contents;
}

TEST(PatternFileMemory, ProblemBeyondTheMemoryAvailableIsRefusedUpFront)
{
    const std::string contents = ManyPatterns();
    EXPECT_EQ(test::RunUnderMemoryLimit(512u << 20,
                                        [&contents] {
                                            const NetworkState before = NetworkOfManyHiddenUnits();
                                            NetworkState state = before;
                                            const auto error = ReadPatternText(state, contents, "many.net");
                                            if (!error) return std::string("accepted");
                                            // Another problem is returned as its message, so that
                                            // the failed comparison outside says what happened
                                            // instead.
                                            if (error->Problem != PatternFileProblem::TooLarge)
                                                return error->Message;
                                            // The hidden responses alone take 32,768 x 32,776 x 8
                                            // = 8,592,031,744 bytes, just above 8 GiB. The memory
                                            // reported as available must not exceed the 512 MiB
                                            // limit under which the read runs.
                                            if (error->BytesNeeded < (8ull << 30)
                                                || error->BytesAvailable > (512u << 20))
                                                return "needed " + MemoryText(error->BytesNeeded)
                                                    + ", available " + MemoryText(error->BytesAvailable);
                                            return ExpectUnchanged(state, before);
                                        }),
              "");
}

TEST(PatternFileMemory, FailedAllocationIsReportedAndChangesNothing)
{
    // The test needs a failed allocation to arrive as an exception that the reader can turn into
    // an error.
    if (!test::FailedAllocationsThrow())
        GTEST_SKIP() << "AddressSanitizer ends the process on a failed allocation";
    const std::string contents = ManyPatterns();
    EXPECT_EQ(test::RunUnderMemoryLimit(
                  512u << 20,
                  [&contents] {
                      const NetworkState before = NetworkOfManyHiddenUnits();
                      NetworkState state = before;
                      // A budget that believes in more than the limit allows.
                      const auto error = ReadPatternText(state, contents, "many.net", 64ull << 30);
                      if (!error) return std::string("accepted");
                      if (error->Problem != PatternFileProblem::OutOfMemory) return error->Message;
                      if (error->Message
                          != "There is not enough memory to read the pattern file \"many.net\".")
                          return error->Message;
                      // The failure comes while arrays are being made, so this shows that they are
                      // not put into the state before all of them exist.
                      return ExpectUnchanged(state, before);
                  }),
              "");
}

TEST(PatternFileMemory, MessageSaysWhatIsNeededAndWhatThereIs)
{
    NetworkState state;
    // A budget of 1000 bytes is enough for the 32 characters of text but not for the arrays, so
    // the read gets as far as sizing the problem.
    const auto error = ReadPatternText(state, XorNineLines, "xor.net", 1000);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::TooLarge);
    // The exclusive-or problem's five arrays: 2,250 bytes (see the memory budget's tests).
    EXPECT_EQ(error->BytesNeeded, 2250u);
    EXPECT_EQ(error->BytesAvailable, 1000u);
    // 2250 / 1024 is 2.197, shown as 2.2 KB, while amounts below 1024 appear in bytes. The message
    // also writes "1 output" in the singular.
    EXPECT_EQ(error->Message,
              "Holding the patterns of the pattern file \"xor.net\" (4 patterns of 2 inputs and "
              "1 output) needs 2.2 KB of memory, but only 1000 bytes is available.");
    // The limit is inclusive: a budget of exactly the bytes needed is enough.
    EXPECT_FALSE(ReadPatternText(state, XorNineLines, "xor.net", 2250));
}

TEST(PatternFileMemory, FileLongerThanTheMemoryAvailableIsNotRead)
{
    ScratchDirectory files;
    const NetworkState before = PreFilledState();
    NetworkState state = before;
    // The nine-line exclusive-or file is 8 + 4 x 4 + 4 x 2 = 32 bytes long.
    const auto error = ReadPatternFile(state, files.Write("xor.net", XorNineLines), 31);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::TooLarge);
    EXPECT_EQ(error->Message,
              "The pattern file \"xor.net\" is 32 bytes long, but only 31 bytes of memory is available to "
              "read it.");
    // The refusal comes before any count is known, and the problem already in the state must still
    // be there.
    ExpectSameProblem(state, before);
}

}   // namespace
}   // namespace tolvane
