/*
 * Checks ReadPatternFile and ReadPatternFileHeader by writing short texts to a scratch directory,
 * reading them back and comparing the NetworkState or the reported error with literal
 * expectations. A pattern file is a flat run of numbers: outputs, hidden units, inputs and
 * patterns, then the inputs of all patterns, then all desired outputs. Tests of what a read
 * changes start from PreFilledState, whose counts differ from those of the small files, so a
 * leftover or a stray write shows. ExpectSameProblem covers the fields that a successful read
 * replaces and ExpectSameNetwork those that a read must leave alone. Tables of cases drive most
 * suites, and the last one reads example files from TOLVANE_EXAMPLES_DIR in place.
 */
#include "PatternFile.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <filesystem>
#include <fstream>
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
    // create_directory returns false when the name is already taken, so the loop draws another
    // number until the directory is this object's own. Other failures, such as a missing parent,
    // throw and so end the loop. Two test processes running at once therefore do not share files.
    ScratchDirectory()
    {
        std::random_device entropy;
        do {
            path_ = fs::temp_directory_path() / ("tolvane-pattern-file-" + std::to_string(entropy()));
        } while (!fs::create_directory(path_));
    }
    // The overload of remove_all with an error code does not throw for a file that cannot be
    // deleted. An exception leaving a destructor would end the whole test program.
    ~ScratchDirectory()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // A copy would hold the same path, and whichever object died first would delete the directory
    // under the other.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // Creates or overwrites a file and returns its full path, ready for a read.
    std::string Write(const std::string& name, std::string_view contents) const
    {
        const fs::path file = path_ / name;
        // Binary mode keeps line ends as given; in text mode Windows would turn "\n" into "\r\n"
        // and spoil the layout cases. The stream is a temporary, closed at the end of this
        // statement, so the contents are flushed before the path is handed out.
        std::ofstream(file, std::ios::binary) << contents;
        return file.string();
    }
    // Builds a path without creating anything there, for the tests that need a file to be absent.
    std::string PathOf(const std::string& name) const { return (path_ / name).string(); }

private:
    // Set by the constructor and then left as it is; the destructor deletes whatever it names.
    fs::path path_;
};

// Rows and columns from 1, as the state keeps them.
Array2D<double> Table(const std::vector<std::vector<double>>& rows, int lastColumn)
{
    // The number of columns is passed in because an empty list of rows cannot tell it: Table({},
    // 5) has no rows but is still five columns wide. The loops shift the indices from 0 to 1, so
    // row 0 and column 0 keep what Dimension put there.
    Array2D<double> table;
    table.Dimension(static_cast<int>(rows.size()), lastColumn);
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            table(static_cast<int>(r) + 1, static_cast<int>(c) + 1) = rows[r][c];
    return table;
}

// The header says 1 output, 2 hidden units, 2 inputs and 4 patterns, so 4 + 4*2 + 4*1 = 16 values
// make the file complete. Values 5 to 12 are the inputs, pattern by pattern, and 13 to 16 the
// desired outputs.
const std::string XorNineLines = "1 2 2 4\n0 0\n0 1\n1 0\n1 1\n0\n1\n1\n0\n";

// Checks the whole problem that XorNineLines describes, with NumTargets as outputs times patterns,
// 1*4 = 4. Both response arrays must be zero and sized for the new counts, so results from an
// earlier problem cannot survive a read.
void ExpectXorProblem(const NetworkState& state)
{
    EXPECT_EQ(state.NumOutputs, 1);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.NumInputs, 2);
    EXPECT_EQ(state.NumPatterns, 4);
    EXPECT_EQ(state.NumTargets, 4);
    EXPECT_EQ(state.InputPatterns, Table({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2));
    EXPECT_EQ(state.DesiredOutputs, Table({{0}, {1}, {1}, {0}}, 1));
    EXPECT_EQ(state.OutputResponses, Table({{0}, {0}, {0}, {0}}, 1));
    EXPECT_EQ(state.HiddenResponses, Table({{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 2));
    // Five entries for four patterns, because index 0 exists here too; all are zero until an order
    // is chosen.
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
    // The counts 3, 5, 7 and 2 differ from the exclusive-or problem's 1, 2, 2 and 4, so a count
    // that a read forgets to set fails the comparison. They agree with each other: NumTargets is
    // 3*2 = 6, and the arrays have matching rows and columns. Keep it so when changing one, and
    // keep NumHidden at 5, which the KeepHiddenCount cases expect.
    NetworkState state;
    state.NumOutputs = 3;
    state.NumHidden = 5;
    state.NumInputs = 7;
    state.NumPatterns = 2;
    state.NumTargets = 6;
    state.InputPatterns.Dimension(2, 7);
    state.InputPatterns(2, 7) = 0.5;
    state.DesiredOutputs.Dimension(2, 3);
    state.DesiredOutputs(1, 3) = 1;
    state.OutputResponses.Dimension(2, 3);
    state.OutputResponses(2, 1) = 0.75;
    state.HiddenResponses.Dimension(2, 5);
    state.HiddenResponses(1, 5) = 0.25;
    // Index 0, then the two patterns in swapped order, so that a reset to zeros or to ascending
    // order would be noticed.
    state.PatternOrder = {0, 2, 1};
    // Layers have one element more than their count, 8 for 7 inputs, since units are numbered from
    // 1.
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

// Compares the counts, the pattern arrays and the order. A refused file must leave them all as
// they were, which also rules out storing the header before the rest has been checked.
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

// Compares layers, weights, settings and the file name, which must be unchanged after a successful
// read as well as after a refused one. A new field of NetworkState that a read must not touch
// belongs here, or changes to it go unnoticed.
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
    // Becomes the last part of the test's name, so it must be unique in its suite and hold
    // letters, digits or underscores, as GoogleTest demands. A view is enough because the names
    // are string literals.
    std::string_view Name;
    // Owns its text, since some cases join strings at run time and a view would point into a
    // temporary that is gone when the test runs.
    std::string Contents;
};

// GoogleTest builds a new fixture for every case, so each one writes to a fresh directory and
// cannot read a file left by another.
class XorLayout : public ::testing::TestWithParam<LayoutCase> {
protected:
    ScratchDirectory files_;
};

TEST_P(XorLayout, ReadsTheExclusiveOrProblem)
{
    // The state is filled beforehand so that ExpectXorProblem also proves that old counts and
    // arrays were replaced.
    NetworkState state = PreFilledState();
    const auto error = ReadPatternFile(state, files_.Write("xor.net", GetParam().Contents));
    ASSERT_FALSE(error) << error->Message;
    ExpectXorProblem(state);
}

// The cases hold the same 16 values in different dress. Runs of blanks, commas and line ends act
// as one separator, so "1,,2,,,2,4" is still 1 2 2 4 and an empty field is not a zero.
// HeaderOnFourLines spreads the counts, and ByteOrderMark puts the three UTF-8 mark bytes before
// the first number. In OtherNumberForms, 20e-1 is 2 and 0.4E1 is 4, which shows that counts may be
// written as any number with a whole value, and -0 equals 0.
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
    // Has characters such as '.' and '+' that test names may not contain, so the suite leaves the
    // cases numbered by GoogleTest.
    std::string_view Text;
    double Expected;
};

class NumberForm : public ::testing::TestWithParam<NumberCase> {
protected:
    ScratchDirectory files_;
};

// Each text is read once as an input and once as a desired output of a
// one-input, one-output, one-pattern file.
TEST_P(NumberForm, IsStoredAsTheNearestDouble)
{
    // With the header 1 0 1 1 the file needs six values: value 5 is the input and value 6 the
    // desired output. Swapping the text and the 0 takes it through both places where values are
    // stored.
    const std::string text(GetParam().Text);
    NetworkState state;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("in.net", "1 0 1 1 " + text + " 0")));
    // EXPECT_EQ asks for the very same double; a comparison with a tolerance would let a
    // conversion that is off in the last bit pass.
    EXPECT_EQ(state.InputPatterns(1, 1), GetParam().Expected);
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("out.net", "1 0 1 1 0 " + text)));
    EXPECT_EQ(state.DesiredOutputs(1, 1), GetParam().Expected);
}

// The compiler's own reading of the literal is the reference. The cases reach both ends of the
// range, DBL_MAX and the smallest positive double. Underflow is accepted as zero, whereas overflow
// is refused as NumberTooLarge in the RefusedFile cases; -1E-400 may come out as -0.0, which still
// equals 0.0.
INSTANTIATE_TEST_SUITE_P(PatternFile, NumberForm,
                         ::testing::Values(NumberCase{"0.25", 0.25}, NumberCase{"-1.5E-2", -1.5E-2},
                                           NumberCase{"1.5e-3", 1.5e-3}, NumberCase{"0.1", 0.1},
                                           NumberCase{".5", 0.5}, NumberCase{"5.", 5.0},
                                           NumberCase{"+3", 3.0}, NumberCase{"-.75", -0.75},
                                           NumberCase{"+2.5E+2", 250.0}, NumberCase{"00012", 12.0},
                                           NumberCase{"0.0677966", 0.0677966},
                                           NumberCase{"1.7976931348623157E308", DBL_MAX},
                                           NumberCase{"4.9406564584124654E-324", 4.9406564584124654E-324},
                                           // Below the smallest double: the nearest double is zero.
                                           NumberCase{"1E-400", 0.0}, NumberCase{"-1E-400", 0.0}));

// The parameter is a view of a string literal, so it stays valid for as long as the tests run.
class NotANumber : public ::testing::TestWithParam<std::string_view> {
protected:
    ScratchDirectory files_;
};

TEST_P(NotANumber, IsRefusedAtItsPosition)
{
    const std::string text(GetParam());
    NetworkState state;
    const auto error = ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1\n" + text + "\n0\n"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::NotANumber);
    EXPECT_EQ(error->ValueNumber, 5);
    EXPECT_EQ(error->LineNumber, 2);
}

// The whole field must be a number, not just its beginning: "1.5." and "3-" start well and are
// still refused. "inf", "nan" and "0x1A" are forms that strtod accepts, so a reader built on it
// alone would let them through. The cases are named by index because their texts hold characters
// that test names may not.
INSTANTIATE_TEST_SUITE_P(PatternFile, NotANumber,
                         ::testing::Values("x", "O.5", "1..5", "1.5.", "1e", "e5", "1E+", ".", "-", "+",
                                           "+-3", "--3", "++3", "3-", "inf", "-inf", "nan", "0x1A", "5e-",
                                           "1;2", "0.5%"),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ---------------------------------------------------------------------------
// Shapes and what a read leaves alone

class PatternFileRead : public ::testing::Test {
protected:
    ScratchDirectory files_;
};

// Zero patterns is a valid count: 3 outputs times 0 patterns makes 0 targets, and the file is
// complete after four values. The words after them would be NotANumber if the reader looked any
// further.
TEST_F(PatternFileRead, NoPatternsGivesArraysOfIndexZeroOnly)
{
    NetworkState state = PreFilledState();
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("empty.net", "3 2 5 0 and nothing after it matters")));
    EXPECT_EQ(state.NumOutputs, 3);
    EXPECT_EQ(state.NumHidden, 2);
    EXPECT_EQ(state.NumInputs, 5);
    EXPECT_EQ(state.NumPatterns, 0);
    EXPECT_EQ(state.NumTargets, 0);
    // The expected tables have no rows but keep the widths 5, 3, 3 and 2, so the columns must
    // follow the new counts even with nothing to store.
    EXPECT_EQ(state.InputPatterns, Table({}, 5));
    EXPECT_EQ(state.DesiredOutputs, Table({}, 3));
    EXPECT_EQ(state.OutputResponses, Table({}, 3));
    EXPECT_EQ(state.HiddenResponses, Table({}, 2));
    EXPECT_EQ(state.PatternOrder, std::vector<std::int16_t>{0});
}

// XorNineLines already holds all 16 values that its header calls for. The added text includes
// 1e999 and inf, both of which are errors among the needed values, so success here means that
// reading stops at value 16.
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
    // An untouched copy serves as the reference, because the read changes its argument in place.
    const NetworkState before = PreFilledState();
    NetworkState state = before;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("xor.net", XorNineLines)));
    ExpectSameNetwork(state, before);
    // The pattern arrays, in contrast, are all new: the old responses are gone.
    ExpectXorProblem(state);
}

// One setting of the flag and the hidden count that must result from it.
struct KeepHiddenCase {
    std::string_view Name;
    // Copied into the state before the read; the file cannot set it.
    bool KeepHiddenCount;
    int ExpectedHidden;
};

// Named after the flag of NetworkState that it exercises.
class KeepHiddenCount : public ::testing::TestWithParam<KeepHiddenCase> {
protected:
    ScratchDirectory files_;
};

// The file says 7 hidden units and the state has 5.
TEST_P(KeepHiddenCount, DecidesWhichHiddenCountSizesTheHiddenResponses)
{
    // The state brings 5 hidden units and the file 7. With the flag set, the 5 stays and
    // HiddenResponses is 4 by 5; with it clear, the 7 is taken and the array is 4 by 7. The two
    // numbers must differ, or both cases would pass whatever the flag did.
    NetworkState state = PreFilledState();
    state.KeepHiddenCount = GetParam().KeepHiddenCount;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("xor7.net", "1 7 2 4  0 0 0 1 1 0 1 1  0 1 1 0")));
    EXPECT_EQ(state.NumHidden, GetParam().ExpectedHidden);
    EXPECT_EQ(state.HiddenResponses.LastRow(), 4);
    EXPECT_EQ(state.HiddenResponses.LastColumn(), GetParam().ExpectedHidden);
    // Either way the hidden count is consumed: the first input is the fifth value.
    EXPECT_EQ(state.InputPatterns, Table({{0, 0}, {0, 1}, {1, 0}, {1, 1}}, 2));
    EXPECT_EQ(state.DesiredOutputs, Table({{0}, {1}, {1}, {0}}, 1));
    EXPECT_EQ(state.NumInputs, 2);
    EXPECT_EQ(state.NumPatterns, 4);
}

INSTANTIATE_TEST_SUITE_P(PatternFile, KeepHiddenCount,
                         ::testing::Values(KeepHiddenCase{"Set", true, 5}, KeepHiddenCase{"Clear", false, 7}),
                         [](const auto& info) { return std::string(info.param.Name); });

// With the flag set, the file's hidden count is not stored, yet -2 is still refused as
// CountOutOfRange. Whether a file is valid thus does not depend on a setting of the state. The
// other values are complete and good, so nothing else can cause the error.
TEST_F(PatternFileRead, KeptHiddenCountMustStillBeAValidCount)
{
    NetworkState state = PreFilledState();
    state.KeepHiddenCount = true;
    const NetworkState before = state;
    const auto error = ReadPatternFile(state, files_.Write("bad.net", "1 -2 2 4  0 0 0 1 1 0 1 1  0 1 1 0"));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::CountOutOfRange);
    ExpectSameProblem(state, before);
}

// Catches swapped rows and columns or an index off by one, which a small file could hide.
TEST_F(PatternFileRead, EveryValueOfALargeFileLandsInItsPlace)
{
    // 1797 patterns of 64 inputs and 10 outputs; every value tells its own
    // place and is exactly representable, so the expected doubles are exact.
    constexpr int Patterns = 1797, Inputs = 64, Outputs = 10;
    // Input i of pattern p is p*100 + i + 0.25, so input 7 of pattern 12 is "1207.25"; 64 inputs
    // stay below 100, so neighbouring patterns do not overlap. Desired output k is -p times 10 to
    // the k, so output 3 of pattern 12 is "-12E3", or -12000. All inputs come before the first
    // desired output, as the format requires.
    std::ostringstream file;
    file << Outputs << ' ' << 30 << ' ' << Inputs << ' ' << Patterns << '\n';
    for (int p = 1; p <= Patterns; ++p)
        for (int i = 1; i <= Inputs; ++i) file << p * 100 + i << ".25" << (i == Inputs ? '\n' : ',');
    for (int p = 1; p <= Patterns; ++p)
        for (int k = 1; k <= Outputs; ++k) file << -p << "E" << k << (k == Outputs ? '\n' : ' ');
    NetworkState state;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("digits.net", file.str())));
    // ASSERT rather than EXPECT from here on: a shifted array would otherwise report up to 132,978
    // mismatches, and a wrong size would make the lookups below meaningless.
    ASSERT_EQ(state.NumTargets, Patterns * Outputs);
    for (int p = 1; p <= Patterns; ++p) {
        for (int i = 1; i <= Inputs; ++i)
            ASSERT_EQ(state.InputPatterns(p, i), p * 100 + i + 0.25) << "pattern " << p << " input " << i;
        // The largest product, 1797 times 10 to the 10th, is about 1.8E13: too big for 32 bits but
        // below 2 to the 53rd, so its conversion to double is exact.
        std::int64_t power = 1;
        for (int k = 1; k <= Outputs; ++k) {
            power *= 10;
            ASSERT_EQ(state.DesiredOutputs(p, k), static_cast<double>(-p * power))
                << "pattern " << p << " output " << k;
        }
    }
}

// One output times 32767 patterns is exactly the limit on NumTargets. The TooManyDesiredOutputs
// case stands one above it, with 2*16384 = 32768, and the two together pin the boundary.
TEST_F(PatternFileRead, AcceptsTheLargestCountOfDesiredOutputs)
{
    // With no hidden units and no inputs the desired outputs follow the header directly. The last
    // value alone is 1, so finding it at row 32767 shows that the end of the file was reached and
    // stored in its place.
    std::string contents = "1 0 0 32767\n";
    for (int p = 1; p <= 32767; ++p) contents += p == 32767 ? "1\n" : "0\n";
    NetworkState state;
    ASSERT_FALSE(ReadPatternFile(state, files_.Write("limit.net", contents)));
    EXPECT_EQ(state.NumTargets, 32767);
    EXPECT_EQ(state.DesiredOutputs(32767, 1), 1);
    // Index 0 and 32767 patterns make 32768 entries, one more than a signed 16-bit number can
    // count.
    EXPECT_EQ(state.PatternOrder.size(), 32768u);
}

// ---------------------------------------------------------------------------
// Refused files: the message says what and where, and the state is untouched

struct ErrorCase {
    // Ends the test's name, so it must be unique among the cases and made of letters and digits.
    std::string_view Name;
    std::string Contents;
    PatternFileProblem Problem;
    // Counted from 1 over the whole file, header included. It is 0, like LineNumber, when no
    // single value is to blame, as for a file that ends early or claims too many targets.
    std::int64_t ValueNumber;
    std::int64_t LineNumber;
    // Set for EndsEarly and 0 for the other problems. It is 4 while the header is incomplete,
    // since the total is unknown until all four counts are read.
    std::int64_t ValuesExpected;
    std::int64_t ValuesFound;
    // Pieces that must each occur somewhere in the message. Neither their order nor the wording
    // between them is checked, so a message can be rephrased around them.
    std::vector<std::string> MessageParts;
};

// Supplies the directory for the one file that a case writes.
class RefusedFile : public ::testing::TestWithParam<ErrorCase> {
protected:
    ScratchDirectory files_;
};

// Beyond the error itself, this holds the reader to all or nothing: a fault in the last value must
// leave even the counts of the state as they were.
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
    // The quotes stand directly around the bare name, so the directory must not be part of it; a
    // file that cannot be opened is named by its full path instead.
    EXPECT_NE(error->Message.find("\"bad.net\""), std::string::npos) << error->Message;
    for (const std::string& part : c.MessageParts)
        EXPECT_NE(error->Message.find(part), std::string::npos)
            << "\"" << part << "\" in: " << error->Message;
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
        ErrorCase{"ControlCharacterShownAsQuestionMark",
                  "1 2 2 4 0 0 0 1\x01 1",
                  P::NotANumber,
                  8,
                  1,
                  0,
                  0,
                  {"\"1?\""}},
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

// The first check wants 24 letters and the dots inside the quotes. The second wants no run of 25
// anywhere, so the full text must not appear elsewhere in the message either.
TEST_F(PatternFileRead, LongOffendingTextIsShortenedInTheMessage)
{
    NetworkState state;
    const auto error =
        ReadPatternFile(state, files_.Write("bad.net", "1 0 1 1 " + std::string(100, 'a') + " 0"));
    ASSERT_TRUE(error);
    EXPECT_NE(error->Message.find("\"" + std::string(24, 'a') + "...\""), std::string::npos)
        << error->Message;
    EXPECT_EQ(error->Message.find(std::string(25, 'a')), std::string::npos) << error->Message;
}

// The accented letter takes bytes 24 and 25, so a plain cut after 24 bytes would keep its first
// half and leave broken UTF-8 in the message. The cut has to move back to 23, which is also what
// CutPoint gives for this text.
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

// The path either names nothing or names a directory, and both must be reported as CannotOpen.
struct UnopenableCase {
    std::string_view Name;
    // A directory needs a case of its own because on some systems a file stream opens one without
    // complaint and fails at the first read, which would look like an empty file.
    bool MakeDirectory;
};

class UnopenableFile : public ::testing::TestWithParam<UnopenableCase> {
protected:
    ScratchDirectory files_;
};

// Expects the full path in the message, since a wrong directory is a likely reason for a file not
// being found.
TEST_P(UnopenableFile, IsNamedAndChangesNothing)
{
    const std::string path = files_.PathOf("absent.net");
    // Creates a directory under the name that the reader is about to open as a file.
    if (GetParam().MakeDirectory) fs::create_directory(path);
    const NetworkState before = PreFilledState();
    NetworkState state = before;
    const auto error = ReadPatternFile(state, path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Problem, PatternFileProblem::CannotOpen);
    EXPECT_NE(error->Message.find(path), std::string::npos) << error->Message;
    ExpectSameProblem(state, before);
    ExpectSameNetwork(state, before);
}

INSTANTIATE_TEST_SUITE_P(PatternFile, UnopenableFile,
                         ::testing::Values(UnopenableCase{"Missing", false},
                                           UnopenableCase{"Directory", true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// ---------------------------------------------------------------------------
// The header check

struct HeaderCase {
    // Ends the test's name; letters and digits are enough for GoogleTest and must not repeat
    // within the suite.
    std::string_view Name;
    std::string Contents;
    std::optional<PatternFileProblem> Problem;   // empty when the header is good
    // Compared for a good header; the cases with a Problem leave it empty.
    PatternFileHeader Expected;
    // Looked for when an error is expected; good headers give an empty string, which is not used.
    std::string MessagePart;
};

// Supplies the directory for the file under test; no NetworkState is involved in a header check.
class HeaderCheck : public ::testing::TestWithParam<HeaderCase> {
protected:
    ScratchDirectory files_;
};

// A case takes one of two paths: without a Problem the four counts are compared and the test
// returns, otherwise the error is examined. The return matters, because the checks below it demand
// an error.
TEST_P(HeaderCheck, ReadsOnlyTheFourCounts)
{
    const HeaderCase& c = GetParam();
    const PatternFileHeaderResult result = ReadPatternFileHeader(files_.Write("next.net", c.Contents));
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

// The header is judged by itself. "8,3,8,8" passes with no pattern values behind it, and four
// counts of 32767 pass although their targets would exceed the limit that ReadPatternFile
// enforces. Beyond16Bits and BelowSigned16Bits guard against narrowing before the range check:
// -32769 cut to 16 bits becomes 32767, which would look like a valid count.
INSTANTIATE_TEST_SUITE_P(
    PatternFile, HeaderCheck,
    ::testing::Values(
        HeaderCase{"Xor", XorNineLines, {}, {1, 2, 2, 4}, ""},
        HeaderCase{"HeaderAlone", "8,3,8,8", {}, {8, 3, 8, 8}, ""},
        HeaderCase{"RestNotExamined", "3 4 4 150 this is not a pattern", {}, {3, 4, 4, 150}, ""},
        HeaderCase{"LargestCounts", "32767 32767 32767 32767", {}, {32767, 32767, 32767, 32767}, ""},
        HeaderCase{"WholeNumbersWithPoint", "1.0 0 2E0 4.", {}, {1, 0, 2, 4}, ""},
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

// A plain TEST has no fixture, so the directory is made here. It exists but is empty, which makes
// the file itself the missing part of the path.
TEST(PatternFileHeaderCheck, MissingFileIsNamed)
{
    ScratchDirectory files;
    const std::string path = files.PathOf("absent.net");
    const PatternFileHeaderResult result = ReadPatternFileHeader(path);
    ASSERT_TRUE(result.Error);
    EXPECT_EQ(result.Error->Problem, PatternFileProblem::CannotOpen);
    EXPECT_NE(result.Error->Message.find(path), std::string::npos) << result.Error->Message;
}

// ---------------------------------------------------------------------------
// The bundled examples

struct SpotValue {
    // Selects the array that Pattern and Unit index, both counted from 1.
    bool Desired;   // DesiredOutputs, otherwise InputPatterns
    int Pattern;
    int Unit;
    // Compared exactly, so it must be written with the same digits as in the file.
    double Value;
};

struct ExampleCase {
    std::string_view File;
    // In the order of the file's header; Outputs times Patterns also gives the expected
    // NumTargets.
    int Outputs, Hidden, Inputs, Patterns;
    std::vector<SpotValue> Spots;
};

// Needs no scratch directory, because the examples are read where they lie and nothing is written.
class BundledExample : public ::testing::TestWithParam<ExampleCase> {};

// TOLVANE_EXAMPLES_DIR must be defined as a string when this is compiled. The same file goes
// through the full read and then the header check, and both must report the same four counts.
TEST_P(BundledExample, ReadsWithItsDocumentedShape)
{
    const ExampleCase& c = GetParam();
    const std::string path = std::string(TOLVANE_EXAMPLES_DIR) + "/" + std::string(c.File);
    NetworkState state;
    const auto error = ReadPatternFile(state, path);
    ASSERT_FALSE(error) << error->Message;
    EXPECT_EQ(state.NumOutputs, c.Outputs);
    EXPECT_EQ(state.NumHidden, c.Hidden);
    EXPECT_EQ(state.NumInputs, c.Inputs);
    EXPECT_EQ(state.NumPatterns, c.Patterns);
    EXPECT_EQ(state.NumTargets, c.Outputs * c.Patterns);
    for (const SpotValue& spot : c.Spots) {
        // A reference, so that the array is not copied for each spot.
        const Array2D<double>& array = spot.Desired ? state.DesiredOutputs : state.InputPatterns;
        EXPECT_EQ(array(spot.Pattern, spot.Unit), spot.Value)
            << (spot.Desired ? "desired output " : "input ") << spot.Unit << " of pattern " << spot.Pattern;
    }

    const PatternFileHeaderResult header = ReadPatternFileHeader(path);
    ASSERT_FALSE(header.Error);
    EXPECT_EQ(header.Header.NumOutputs, c.Outputs);
    EXPECT_EQ(header.Header.NumHidden, c.Hidden);
    EXPECT_EQ(header.Header.NumInputs, c.Inputs);
    EXPECT_EQ(header.Header.NumPatterns, c.Patterns);
}

// The spots lie at corners and turning points, where a shift by one shows. In parity4.net they fit
// patterns that count up in binary: pattern 11 stands for 10, or 1010, so its input 2 is 0, and
// pattern 8 stands for 0111, whose three ones make the desired output 1. In encoder838.net a
// pattern's own unit is 1 and its neighbour 0. In iris.net they include the first pattern and the
// last, number 150.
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
        // Test names may not contain a dot, so "iris.net" becomes "iris". The part before the
        // first dot must therefore differ between the examples.
        std::string name(info.param.File);
        return name.substr(0, name.find('.'));
    });

}   // namespace
}   // namespace tolvane
