/*
 * Turns the text of a pattern file into the training problem of the network state, or into an
 * error that says what is wrong. A full read passes through the header, the limit on desired
 * outputs, the pattern values and the memory check, and stops at the first error. The state is
 * assigned after all of these have passed, so an error in any of them leaves the old problem in
 * place. A second path reads just the header from the start of a file and touches no state. The
 * entry points turn a failed allocation into an error result.
 */
#include "PatternFile.h"

#include "MemoryBudget.h"
#include "PatternText.h"
#include "PatternValues.h"
#include "VisibleText.h"

#include <algorithm>
#include <array>
#include <new>
#include <string_view>
#include <utility>
#include <vector>

// Building the problem from the file's values: the header, its checks, the
// patterns, the messages that say what is wrong and where, and the one
// assignment that replaces the problem in the state once all of it is sound.

namespace tolvane {

using patterns::CountStatus;
using patterns::FileNameOf;
using patterns::HasDecimalForm;
using patterns::LoadPatternText;
using patterns::NumberStatus;
using patterns::ParseCount;
using patterns::ParsedCount;
using patterns::ParsedNumber;
using patterns::ParseNumber;
using patterns::PatternText;
using patterns::Quoted;
using patterns::ShownText;
using patterns::Token;
using patterns::ValueScanner;

namespace {

constexpr int HeaderValueCount = 4;
// The order is that of the values in the file, and HeaderCounts relies on it: a header of 2, 5, 3,
// 10 means 2 outputs, 5 hidden units, 3 inputs and 10 patterns.
constexpr std::array<std::string_view, HeaderValueCount> HeaderValueNames = {
    "number of outputs", "number of hidden units", "number of inputs", "number of patterns"};

// ---------------------------------------------------------------------------
// Messages

std::string Where(const Token& token)
{
    return "value " + std::to_string(token.Number) + " (line " + std::to_string(token.Line) + ")";
}

// The plural is made by adding "s", so the noun must be a regular one: 1 gives "1 pattern", 0
// gives "0 patterns".
std::string CountOf(std::int64_t count, std::string_view noun)
{
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

// The position is stored in fields as well as named in the message, so a caller can locate the
// value without taking the text apart.
PatternFileError ErrorAt(PatternFileProblem problem, const Token& token, std::string message)
{
    PatternFileError error;
    error.Problem = problem;
    error.Message = std::move(message);
    error.ValueNumber = token.Number;
    error.LineNumber = token.Line;
    return error;
}

// Every status except TooLarge is reported as not a number, so this must be called only for a
// value that failed to parse.
PatternFileError NumberError(NumberStatus status, const Token& token, const std::string& fileName)
{
    const std::string start = "In the pattern file " + Quoted(fileName) + ", " + Where(token) + " is ";
    if (status == NumberStatus::TooLarge)
        return ErrorAt(PatternFileProblem::NumberTooLarge, token,
                       start + ShownText(token.Text)
                           + ", a number too large to hold (the largest is about 1.8E+308).");
    return ErrorAt(PatternFileProblem::NotANumber, token,
                   start + ShownText(token.Text)
                       + ", which is not a number. Values are decimal numbers such as 1, -0.25 or 1.5E-3,"
                         " separated by commas, blanks or line ends.");
}

// A count that is not whole and one that is out of range get the same sentence; only the problem
// code tells them apart. The headerIndex is 0-based.
PatternFileError CountError(PatternFileProblem problem, int headerIndex, const Token& token,
                            const std::string& fileName)
{
    return ErrorAt(problem, token,
                   "In the pattern file " + Quoted(fileName) + ", the "
                       + std::string(HeaderValueNames[headerIndex]) + " must be a whole number from 0 to "
                       + std::to_string(MaxSize) + ", but " + Where(token) + " is " + ShownText(token.Text)
                       + ".");
}

// ---------------------------------------------------------------------------
// The header

struct HeaderCounts {
    // Counts not read yet are 0, which is what an error about a header that breaks off finds here.
    std::array<std::int32_t, HeaderValueCount> Values{};
    std::int32_t Outputs() const { return Values[0]; }
    std::int32_t Hidden() const { return Values[1]; }
    std::int32_t Inputs() const { return Values[2]; }
    std::int32_t Patterns() const { return Values[3]; }
    std::int64_t ValuesCalledFor() const
    {
        // Widening before each multiplication keeps the products from overflowing 32 bits. With 2
        // outputs, 3 inputs and 10 patterns the file needs 4 + 30 + 20 = 54 values.
        return HeaderValueCount + std::int64_t{Patterns()} * Inputs() + std::int64_t{Patterns()} * Outputs();
    }
};

// Names the value at a 1-based position of a file with these counts, to tell
// the user which value is the first one missing.
std::string DescribeValue(std::int64_t position, const HeaderCounts& counts)
{
    if (position <= HeaderValueCount) return "the " + std::string(HeaderValueNames[position - 1]);
    // The inputs of all patterns come first, then the desired outputs of all patterns. With 2
    // outputs, 3 inputs and 10 patterns, position 9 has index 4, which is input 2 of pattern 2;
    // position 36 has index 31, which is 1 past the 30 inputs and so desired output 2 of pattern
    // 1.
    std::int64_t index = position - HeaderValueCount - 1;
    const std::int64_t inputValues = std::int64_t{counts.Patterns()} * counts.Inputs();
    // With no inputs this test fails, so the divisions by the input count are not reached.
    if (index < inputValues)
        return "input " + std::to_string(index % counts.Inputs() + 1) + " of pattern "
            + std::to_string(index / counts.Inputs() + 1);
    index -= inputValues;
    // The output count is not 0 here as long as position is at most ValuesCalledFor(): without
    // outputs, every position up to that total is a header value or an input.
    return "desired output " + std::to_string(index % counts.Outputs() + 1) + " of pattern "
        + std::to_string(index / counts.Outputs() + 1);
}

PatternFileError EndsEarlyError(const std::string& fileName, std::int64_t found, std::int64_t expected,
                                const HeaderCounts& counts)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::EndsEarly;
    error.ValuesFound = found;
    error.ValuesExpected = expected;
    error.Message = "The pattern file " + Quoted(fileName) + " ends after " + CountOf(found, "value");
    // When the header itself is cut short, no total can be worked out from it, so the message
    // explains the header instead. After 3 values the first missing one is position 4, the number
    // of patterns.
    if (found < HeaderValueCount)
        error.Message += ", but every pattern file starts with 4 header values"
                         " (outputs, hidden units, inputs, patterns)";
    else
        error.Message += ", but its header calls for " + std::to_string(expected);
    error.Message += "; the first missing value is " + DescribeValue(found + 1, counts) + ".";
    return error;
}

// Every header value is checked, the hidden count too when the caller keeps its
// own: a file with a negative count is broken whoever reads it.
std::optional<PatternFileError> ReadHeader(ValueScanner& scanner, const std::string& fileName,
                                           HeaderCounts& counts)
{
    for (int index = 0; index < HeaderValueCount; ++index) {
        const std::optional<Token> token = scanner.Next();
        if (!token) return EndsEarlyError(fileName, scanner.ValuesRead(), HeaderValueCount, counts);
        // This test comes before the count is parsed, so that text which is no number at all is
        // reported as such and not as a number that is not whole.
        if (!HasDecimalForm(token->Text)) return NumberError(NumberStatus::NotANumber, *token, fileName);
        const ParsedCount count = ParseCount(token->Text);
        if (count.Status == CountStatus::NotWhole)
            return CountError(PatternFileProblem::NotWholeNumber, index, *token, fileName);
        if (count.Status == CountStatus::OutOfRange)
            return CountError(PatternFileProblem::CountOutOfRange, index, *token, fileName);
        counts.Values[index] = count.Value;
    }
    return std::nullopt;
}

// Hits are counted in 16 bits, so the desired outputs of all patterns together
// must stay within the same limit as every size.
std::optional<PatternFileError> CheckTargetCount(const HeaderCounts& counts, const std::string& fileName)
{
    // The product is formed in 64 bits, because each count may be within the limit while their
    // product is far beyond it. 300 outputs in each of 200 patterns make 60000 targets, which is
    // refused.
    const std::int64_t targets = std::int64_t{counts.Outputs()} * counts.Patterns();
    if (targets <= MaxSize) return std::nullopt;
    // No value or line number is set, since the fault lies in two header values taken together.
    PatternFileError error;
    error.Problem = PatternFileProblem::TooManyTargets;
    error.Message = "The header of the pattern file " + Quoted(fileName) + " calls for "
        + CountOf(counts.Outputs(), "output") + " in each of " + CountOf(counts.Patterns(), "pattern") + ", "
        + std::to_string(targets) + " desired outputs in all, but at most " + std::to_string(MaxSize)
        + " can be counted as hits.";
    return error;
}

// ---------------------------------------------------------------------------
// The patterns

// Storage grows as values arrive: a header may claim a billion values in a
// file that holds ten, and nothing that size is allocated until the values
// are really there.
std::optional<PatternFileError> ReadPatternValues(ValueScanner& scanner, const std::string& fileName,
                                                  const HeaderCounts& counts, std::vector<double>& values)
{
    const std::int64_t expected = counts.ValuesCalledFor();
    // The counts are not negative, so expected is at least 4 and the difference cannot wrap
    // around.
    const auto wanted = static_cast<std::size_t>(expected - HeaderValueCount);
    // The header's claim is capped by what the remaining text could hold, so a false claim cannot
    // cause a huge allocation.
    values.reserve(std::min(wanted, scanner.MaxValuesLeft()));
    // Reading stops once the header's total is reached. Whatever follows in the file is not looked
    // at and is no error.
    while (values.size() < wanted) {
        const std::optional<Token> token = scanner.Next();
        if (!token) return EndsEarlyError(fileName, scanner.ValuesRead(), expected, counts);
        const ParsedNumber number = ParseNumber(token->Text);
        if (number.Status != NumberStatus::Ok) return NumberError(number.Status, *token, fileName);
        values.push_back(number.Value);
    }
    return std::nullopt;
}

// Copies consecutive values, row by row, into rows 1.. and columns 1.. of array.
const double* FillFromRowOne(Array2D<double>& array, int rows, int columns, const double* values)
{
    // Each row is written from its second element on, so row 0 and column 0 receive no file
    // values. A column count of 0 copies nothing.
    for (int row = 1; row <= rows; ++row, values += columns) std::copy_n(values, columns, array.Row(row) + 1);
    return values;
}

// Everything one file defines, assembled completely before the state is touched.
TrainingSet BuildProblem(const HeaderCounts& counts, std::int32_t hiddenInForce, std::int32_t responseHidden,
                         const std::vector<double>& values)
{
    TrainingSet problem;
    problem.NumOutputs = counts.Outputs();
    // The two hidden counts differ when the state does not keep its own: NumHidden then takes the
    // file's suggestion, while the hidden responses get 0 columns.
    problem.NumHidden = hiddenInForce;
    problem.NumInputs = counts.Inputs();
    problem.NumPatterns = counts.Patterns();
    // CheckTargetCount has already limited this product to MaxSize, so it cannot overflow.
    problem.NumTargets = problem.NumOutputs * problem.NumPatterns;

    const int patterns = problem.NumPatterns;
    problem.InputPatterns.Dimension(patterns, problem.NumInputs);
    problem.DesiredOutputs.Dimension(patterns, problem.NumOutputs);
    problem.OutputResponses.Dimension(patterns, problem.NumOutputs);
    problem.HiddenResponses.Dimension(patterns, responseHidden);
    // One extra entry makes the indices 1 to patterns valid. The entries are all 0 here; no order
    // is set up yet.
    problem.PatternOrder.assign(static_cast<std::size_t>(patterns) + 1, 0);

    // The returned pointer stands just past the last input, where the desired outputs begin: at
    // values[30] for 10 patterns of 3 inputs.
    const double* next = FillFromRowOne(problem.InputPatterns, patterns, problem.NumInputs, values.data());
    FillFromRowOne(problem.DesiredOutputs, patterns, problem.NumOutputs, next);
    return problem;
}

PatternFileError OutOfMemoryError(const std::string& fileName)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::OutOfMemory;
    error.Message = "There is not enough memory to read the pattern file " + Quoted(fileName) + ".";
    return error;
}

// The bytes needed include the hidden responses of a kept network, although the message lists only
// patterns, inputs and outputs.
PatternFileError TooLargeError(const std::string& fileName, const HeaderCounts& counts, std::uint64_t needed,
                               std::uint64_t available)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::TooLarge;
    error.BytesNeeded = needed;
    error.BytesAvailable = available;
    error.Message = "Holding the patterns of the pattern file " + Quoted(fileName) + " ("
        + CountOf(counts.Patterns(), "pattern") + " of " + CountOf(counts.Inputs(), "input") + " and "
        + CountOf(counts.Outputs(), "output") + ") needs " + MemoryText(needed) + " of memory, but only "
        + MemoryText(available) + " is available.";
    return error;
}

// The order of the stages decides which error is reported when a file has several faults.
std::optional<PatternFileError> ReadProblem(NetworkState& state, std::string_view contents,
                                            const std::string& fileName,
                                            std::optional<std::uint64_t> bytesAvailable)
{
    ValueScanner scanner(contents);
    HeaderCounts counts;
    if (auto error = ReadHeader(scanner, fileName, counts)) return error;
    if (auto error = CheckTargetCount(counts, fileName)) return error;
    std::vector<double> values;
    if (auto error = ReadPatternValues(scanner, fileName, counts, values)) return error;
    // The file's hidden count is only a suggestion, read and checked but never
    // used to size anything: the hidden responses get their columns when the
    // network is built. A kept count belongs to a network that exists already.
    const std::int32_t responseHidden = state.KeepHiddenCount ? state.NumHidden : 0;
    // The memory check follows the reading of the values, so a file that holds less than its
    // header claims is reported as ending early, not as too large.
    const std::uint64_t needed =
        ProblemBytes({counts.Outputs(), responseHidden, counts.Inputs(), counts.Patterns()});
    // A figure given by the caller replaces the measured one, and needing exactly what is
    // available is accepted.
    const std::uint64_t available = bytesAvailable ? *bytesAvailable : AvailableMemory();
    if (needed > available) return TooLargeError(fileName, counts, needed, available);
    const std::int32_t hidden = state.KeepHiddenCount ? state.NumHidden : counts.Hidden();
    // BuildProblem allocates and fills everything before the assignment, so running out of memory
    // while it works leaves the state unchanged.
    TrainingSetOf(state) = BuildProblem(counts, hidden, responseHidden, values);
    return std::nullopt;
}

}   // namespace

// Memory can run out while the values are collected or the arrays built; the caller then gets an
// ordinary error result instead of an exception.
std::optional<PatternFileError> ReadPatternText(NetworkState& state, std::string_view contents,
                                                const std::string& fileName,
                                                std::optional<std::uint64_t> bytesAvailable)
{
    try {
        return ReadProblem(state, contents, fileName, bytesAvailable);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError(fileName);
    }
}

// Loading can run out of memory too, before the text's own name is available, so the error takes
// the file name from the path. The same memory figure limits both the loading and the building.
std::optional<PatternFileError> ReadPatternFile(NetworkState& state, const std::string& path,
                                                std::optional<std::uint64_t> bytesAvailable)
{
    try {
        PatternText text;
        if (auto error = LoadPatternText(path, text, bytesAvailable)) return error;
        return ReadPatternText(state, text.Contents, text.Name, bytesAvailable);
    } catch (const std::bad_alloc&) {
        return OutOfMemoryError(VisibleText(FileNameOf(path)));
    }
}

namespace {

// Whether text holds the first four values whole: the fourth is followed by a
// separator, so what comes after it cannot lengthen it.
bool HoldsHeader(std::string_view text)
{
    ValueScanner scanner(text);
    std::optional<Token> token;
    for (int index = 0; index < HeaderValueCount; ++index)
        if (!(token = scanner.Next())) return false;
    // The token's text is a view into text, so subtracting the pointers gives its offset. In
    // "2,5,3,10" the fourth value ends at 8, the size of the text, and the answer is no, as more
    // digits might follow; with a line end after it, 8 is less than 9 and the header is whole.
    const auto end = static_cast<std::size_t>(token->Text.data() - text.data()) + token->Text.size();
    return end < text.size();
}

// Only the start of the file is read, however long it is.
PatternFileHeaderResult ReadHeaderOnly(const std::string& path)
{
    PatternFileHeaderResult result;
    PatternText text;
    // HoldsHeader is handed over as the test of whether enough has been read. No memory figure is
    // given for this short read.
    if (auto error = LoadPatternText(path, text, std::nullopt, HoldsHeader)) {
        result.Error = std::move(error);
        return result;
    }
    ValueScanner scanner(text.Contents);
    HeaderCounts counts;
    // Only the four counts are checked. The limit on desired outputs and the pattern values are
    // not, so a file accepted here can still be refused by the full read.
    if (auto error = ReadHeader(scanner, text.Name, counts)) {
        result.Error = std::move(error);
        return result;
    }
    // Every count is within 0..MaxSize, so each fits 16 bits.
    result.Header.NumOutputs = static_cast<std::int16_t>(counts.Outputs());
    result.Header.NumHidden = static_cast<std::int16_t>(counts.Hidden());
    result.Header.NumInputs = static_cast<std::int16_t>(counts.Inputs());
    result.Header.NumPatterns = static_cast<std::int16_t>(counts.Patterns());
    return result;
}

}   // namespace

PatternFileHeaderResult ReadPatternFileHeader(const std::string& path)
{
    try {
        return ReadHeaderOnly(path);
    } catch (const std::bad_alloc&) {
        // A fresh result is returned, so the caller sees the error and no partly filled header.
        PatternFileHeaderResult result;
        result.Error = OutOfMemoryError(VisibleText(FileNameOf(path)));
        return result;
    }
}

}   // namespace tolvane
