#include "PatternFile.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace tolvane {
namespace {

constexpr int HeaderValueCount = 4;
constexpr std::array<std::string_view, HeaderValueCount> HeaderValueNames = {
    "number of outputs", "number of hidden units", "number of inputs", "number of patterns"};

// ---------------------------------------------------------------------------
// The file's text

struct PatternText {
    std::string Name;   // file name without directory, for messages
    std::string Contents;
};

std::string FileNameOf(const std::string& path)
{
    std::string name = std::filesystem::path(path).filename().string();
    return name.empty() ? path : name;
}

std::string Quoted(std::string_view text)
{
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    quoted += text;
    quoted += '"';
    return quoted;
}

PatternFileError CannotOpenError(const std::string& path, int errorNumber)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::CannotOpen;
    error.Message = "The pattern file " + Quoted(path) + " cannot be opened";
    if (errorNumber != 0) error.Message += ": " + std::string(std::strerror(errorNumber));
    error.Message += ".";
    return error;
}

// The whole file is read at once: parsing from memory is much faster than
// extracting values from a stream one by one.
std::optional<PatternFileError> LoadText(const std::string& path, PatternText& text)
{
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) return CannotOpenError(path, errno);
    std::array<char, 65536> buffer;
    do {
        file.read(buffer.data(), buffer.size());
        text.Contents.append(buffer.data(), static_cast<std::size_t>(file.gcount()));
    } while (file);
    // A directory opens but cannot be read.
    if (file.bad()) return CannotOpenError(path, errno);
    text.Name = FileNameOf(path);
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Values: the separated pieces of text, counted and located for messages

struct Token {
    std::string_view Text;
    std::int64_t Number = 0;   // 1-based among the file's values
    std::int64_t Line = 0;
};

bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Hands out the values of the text one at a time. Separators in a row (two
// commas, blank lines) are one separator: empty fields are not values.
class ValueScanner {
public:
    explicit ValueScanner(std::string_view text) : text_(text)
    {
        // Editors on Windows may start a UTF-8 file with a byte order mark.
        constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
        if (text_.starts_with(ByteOrderMark)) position_ = ByteOrderMark.size();
    }

    std::optional<Token> Next()
    {
        SkipSeparators();
        if (position_ == text_.size()) return std::nullopt;
        const std::size_t start = position_;
        while (position_ < text_.size() && !IsSeparator(text_[position_])) ++position_;
        return Token{text_.substr(start, position_ - start), ++valuesRead_, line_};
    }

    std::int64_t ValuesRead() const { return valuesRead_; }

    // An upper bound on the values still to come, for reserving storage: each
    // value takes at least one character and a separator.
    std::size_t MaxValuesLeft() const { return (text_.size() - position_) / 2 + 1; }

private:
    // Lines end with LF, CR LF or a lone CR.
    void SkipSeparators()
    {
        for (; position_ < text_.size() && IsSeparator(text_[position_]); ++position_) {
            const char c = text_[position_];
            const bool crBeforeLf = c == '\r' && position_ + 1 < text_.size() && text_[position_ + 1] == '\n';
            if (c == '\n' || (c == '\r' && !crBeforeLf)) ++line_;
        }
    }

    std::string_view text_;
    std::size_t position_ = 0;
    std::int64_t line_ = 1;
    std::int64_t valuesRead_ = 0;
};

// ---------------------------------------------------------------------------
// Numbers

enum class NumberStatus { Ok, NotANumber, TooLarge };

struct ParsedNumber {
    NumberStatus Status = NumberStatus::NotANumber;
    double Value = 0;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
}

void SkipSign(std::string_view text, std::size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
}

// [sign] digits [. digits] [(E|e) [sign] digits], with a digit on at least one
// side of the point. Checked here because from_chars would also take "inf",
// "nan" and the like, which are no values for a network.
bool HasDecimalForm(std::string_view text)
{
    std::size_t i = 0;
    SkipSign(text, i);
    std::size_t mantissaDigits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += SkipDigits(text, i);
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        SkipSign(text, i);
        if (SkipDigits(text, i) == 0) return false;
    }
    return i == text.size();
}

// Decimal exponent of the leading nonzero digit of a number in decimal form,
// e.g. 2 for "123.4", -3 for "0.00123", 400 for "1e400".
std::int64_t LeadingDigitExponent(std::string_view text)
{
    const std::size_t e = text.find_first_of("Ee");
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '+' || mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t leading = mantissa.find_first_of("123456789");
    if (leading == std::string_view::npos) return std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t exponent = leading < point ? static_cast<std::int64_t>(point - leading) - 1
                                            : -static_cast<std::int64_t>(leading - point);
    if (e == std::string_view::npos) return exponent;
    // The written exponent may have any number of digits; far beyond the
    // range of a double is far enough.
    constexpr std::int64_t Far = 1'000'000'000;
    std::size_t i = e + 1;
    const bool negative = text[i] == '-';
    SkipSign(text, i);
    std::int64_t written = 0;
    for (; i < text.size(); ++i) written = std::min(written * 10 + (text[i] - '0'), Far);
    return exponent + (negative ? -written : written);
}

ParsedNumber ParseNumber(std::string_view text)
{
    if (!HasDecimalForm(text)) return {NumberStatus::NotANumber, 0};
    // from_chars takes a leading minus but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status == std::errc() && end == text.data() + text.size()) return {NumberStatus::Ok, value};
    if (status != std::errc::result_out_of_range) return {NumberStatus::NotANumber, 0};
    // Out of range is either beyond the largest double or below the smallest
    // one, hundreds of orders of magnitude apart. A tiny value is stored as
    // the nearest double, zero; a huge one has no finite value at all.
    if (LeadingDigitExponent(text) > 0) return {NumberStatus::TooLarge, 0};
    return {NumberStatus::Ok, text.front() == '-' ? -0.0 : 0.0};
}

// ---------------------------------------------------------------------------
// Messages

// The offending text as the user wrote it, shortened, with control
// characters made visible, so that a binary file still gives a readable message.
std::string ShownText(std::string_view text)
{
    constexpr std::size_t MaxShown = 24;
    std::size_t shown = std::min(text.size(), MaxShown);
    // Never cut a UTF-8 character in two.
    while (shown > 0 && shown < text.size() && (static_cast<unsigned char>(text[shown]) & 0xC0) == 0x80)
        --shown;
    std::string result;
    for (const char c : text.substr(0, shown))
        result += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    if (shown < text.size()) result += "...";
    return Quoted(result);
}

std::string Where(const Token& token)
{
    return "value " + std::to_string(token.Number) + " (line " + std::to_string(token.Line) + ")";
}

std::string CountOf(std::int64_t count, std::string_view noun)
{
    return std::to_string(count) + " " + std::string(noun) + (count == 1 ? "" : "s");
}

PatternFileError ErrorAt(PatternFileProblem problem, const Token& token, std::string message)
{
    PatternFileError error;
    error.Problem = problem;
    error.Message = std::move(message);
    error.ValueNumber = token.Number;
    error.LineNumber = token.Line;
    return error;
}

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
    std::array<std::int32_t, HeaderValueCount> Values{};
    std::int32_t Outputs() const { return Values[0]; }
    std::int32_t Hidden() const { return Values[1]; }
    std::int32_t Inputs() const { return Values[2]; }
    std::int32_t Patterns() const { return Values[3]; }
    std::int64_t ValuesCalledFor() const
    {
        return HeaderValueCount + std::int64_t{Patterns()} * Inputs() + std::int64_t{Patterns()} * Outputs();
    }
};

// Names the value at a 1-based position of a file with these counts, to tell
// the user which value is the first one missing.
std::string DescribeValue(std::int64_t position, const HeaderCounts& counts)
{
    if (position <= HeaderValueCount) return "the " + std::string(HeaderValueNames[position - 1]);
    std::int64_t index = position - HeaderValueCount - 1;
    const std::int64_t inputValues = std::int64_t{counts.Patterns()} * counts.Inputs();
    if (index < inputValues)
        return "input " + std::to_string(index % counts.Inputs() + 1) + " of pattern "
            + std::to_string(index / counts.Inputs() + 1);
    index -= inputValues;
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
        const ParsedNumber number = ParseNumber(token->Text);
        if (number.Status == NumberStatus::NotANumber) return NumberError(number.Status, *token, fileName);
        if (number.Status == NumberStatus::TooLarge)
            return CountError(PatternFileProblem::CountOutOfRange, index, *token, fileName);
        // A count written as 4.0 or 1E1 is accepted: only the value matters.
        if (number.Value != std::floor(number.Value))
            return CountError(PatternFileProblem::NotWholeNumber, index, *token, fileName);
        if (number.Value < 0 || number.Value > MaxSize)
            return CountError(PatternFileProblem::CountOutOfRange, index, *token, fileName);
        counts.Values[index] = static_cast<std::int32_t>(number.Value);
    }
    return std::nullopt;
}

// Hits are counted in 16 bits, so the desired outputs of all patterns together
// must stay within the same limit as every size.
std::optional<PatternFileError> CheckTargetCount(const HeaderCounts& counts, const std::string& fileName)
{
    const std::int64_t targets = std::int64_t{counts.Outputs()} * counts.Patterns();
    if (targets <= MaxSize) return std::nullopt;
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
    const auto wanted = static_cast<std::size_t>(expected - HeaderValueCount);
    values.reserve(std::min(wanted, scanner.MaxValuesLeft()));
    while (values.size() < wanted) {
        const std::optional<Token> token = scanner.Next();
        if (!token) return EndsEarlyError(fileName, scanner.ValuesRead(), expected, counts);
        const ParsedNumber number = ParseNumber(token->Text);
        if (number.Status != NumberStatus::Ok) return NumberError(number.Status, *token, fileName);
        values.push_back(number.Value);
    }
    return std::nullopt;
}

// Everything one file defines, assembled completely before the state is touched.
struct PatternProblem {
    std::int32_t NumOutputs = 0;
    std::int32_t NumHidden = 0;
    std::int32_t NumInputs = 0;
    std::int32_t NumPatterns = 0;
    std::int32_t NumTargets = 0;
    Array2D<double> InputPatterns;
    Array2D<double> DesiredOutputs;
    Array2D<double> OutputResponses;
    Array2D<double> HiddenResponses;
    std::vector<std::int16_t> PatternOrder;
};

// Copies consecutive values, row by row, into rows 1.. and columns 1.. of array.
const double* FillFromRowOne(Array2D<double>& array, int rows, int columns, const double* values)
{
    for (int row = 1; row <= rows; ++row, values += columns) std::copy_n(values, columns, array.Row(row) + 1);
    return values;
}

PatternProblem BuildProblem(const HeaderCounts& counts, std::int32_t hiddenInForce,
                            const std::vector<double>& values)
{
    PatternProblem problem;
    problem.NumOutputs = counts.Outputs();
    problem.NumHidden = hiddenInForce;
    problem.NumInputs = counts.Inputs();
    problem.NumPatterns = counts.Patterns();
    problem.NumTargets = problem.NumOutputs * problem.NumPatterns;

    const int patterns = problem.NumPatterns;
    problem.InputPatterns.Dimension(patterns, problem.NumInputs);
    problem.DesiredOutputs.Dimension(patterns, problem.NumOutputs);
    problem.OutputResponses.Dimension(patterns, problem.NumOutputs);
    problem.HiddenResponses.Dimension(patterns, problem.NumHidden);
    problem.PatternOrder.assign(static_cast<std::size_t>(patterns) + 1, 0);

    const double* next = FillFromRowOne(problem.InputPatterns, patterns, problem.NumInputs, values.data());
    FillFromRowOne(problem.DesiredOutputs, patterns, problem.NumOutputs, next);
    return problem;
}

void MoveIntoState(PatternProblem&& problem, NetworkState& state)
{
    state.NumOutputs = problem.NumOutputs;
    state.NumHidden = problem.NumHidden;
    state.NumInputs = problem.NumInputs;
    state.NumPatterns = problem.NumPatterns;
    state.NumTargets = problem.NumTargets;
    state.InputPatterns = std::move(problem.InputPatterns);
    state.DesiredOutputs = std::move(problem.DesiredOutputs);
    state.OutputResponses = std::move(problem.OutputResponses);
    state.HiddenResponses = std::move(problem.HiddenResponses);
    state.PatternOrder = std::move(problem.PatternOrder);
}

}   // namespace

std::optional<PatternFileError> ReadPatternFile(NetworkState& state, const std::string& path)
{
    PatternText text;
    if (auto error = LoadText(path, text)) return error;
    ValueScanner scanner(text.Contents);
    HeaderCounts counts;
    if (auto error = ReadHeader(scanner, text.Name, counts)) return error;
    if (auto error = CheckTargetCount(counts, text.Name)) return error;
    std::vector<double> values;
    if (auto error = ReadPatternValues(scanner, text.Name, counts, values)) return error;
    // The file's hidden count has been read and checked; a kept count wins.
    const std::int32_t hidden = state.KeepHiddenCount ? state.NumHidden : counts.Hidden();
    MoveIntoState(BuildProblem(counts, hidden, values), state);
    return std::nullopt;
}

PatternFileHeaderResult ReadPatternFileHeader(const std::string& path)
{
    PatternFileHeaderResult result;
    PatternText text;
    if (auto error = LoadText(path, text)) {
        result.Error = std::move(error);
        return result;
    }
    ValueScanner scanner(text.Contents);
    HeaderCounts counts;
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

}   // namespace tolvane
