#include "PatternFile.h"

#include "MemoryBudget.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <new>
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
    error.Message = "The pattern file " + Quoted(VisibleText(path)) + " cannot be opened";
    if (errorNumber != 0) error.Message += ": " + std::string(std::strerror(errorNumber));
    error.Message += ".";
    return error;
}

PatternFileError FileTooLargeError(const std::string& path, std::uint64_t size, std::uint64_t available)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::TooLarge;
    error.BytesNeeded = size;
    error.BytesAvailable = available;
    error.Message = "The pattern file " + Quoted(VisibleText(FileNameOf(path))) + " is " + MemoryText(size)
        + " long, but only " + MemoryText(available) + " of memory is available to read it.";
    return error;
}

// A file opened for reading, closed when the handle goes.
class OpenFile {
public:
    explicit OpenFile(int descriptor) : descriptor_(descriptor) {}
    ~OpenFile()
    {
        if (descriptor_ >= 0) ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    int Descriptor() const { return descriptor_; }
    bool IsOpen() const { return descriptor_ >= 0; }

private:
    int descriptor_;
};

// What a path names when it is not a regular file, in words.
std::string_view KindOfFile(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something else";
}

PatternFileError NotARegularFileError(const std::string& path, mode_t mode)
{
    PatternFileError error;
    error.Problem = PatternFileProblem::CannotOpen;
    error.Message = "The pattern file " + Quoted(VisibleText(path)) + " cannot be opened: it is "
        + std::string(KindOfFile(mode)) + ", not a regular file.";
    return error;
}

// Opens a regular file for reading, or says why not. Only a regular file is
// opened: a named pipe would wait for a writer forever and a device may never
// end. The path may be swapped for one of those after the first look, so the
// file is opened without waiting and looked at again once open.
std::optional<PatternFileError> OpenRegularFile(const std::string& path, std::optional<OpenFile>& opened,
                                                std::uint64_t& size)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return CannotOpenError(path, errno);
    if (!S_ISREG(status.st_mode)) return NotARegularFileError(path, status.st_mode);
    opened.emplace(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!opened->IsOpen()) return CannotOpenError(path, errno);
    if (::fstat(opened->Descriptor(), &status) != 0) return CannotOpenError(path, errno);
    if (!S_ISREG(status.st_mode)) return NotARegularFileError(path, status.st_mode);
    // A regular file never waits; reading it is ordinary reading again.
    const int flags = ::fcntl(opened->Descriptor(), F_GETFL);
    if (flags < 0 || ::fcntl(opened->Descriptor(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return CannotOpenError(path, errno);
    size = static_cast<std::uint64_t>(status.st_size);
    return std::nullopt;
}

// Says, from the text read so far, whether the rest of the file is needed.
using EnoughRead = std::function<bool(std::string_view)>;

// Appends the file's text to contents, to its end or until enough says so.
// enough is asked each time the text has doubled, so a long file costs it
// about twice its length at most.
std::optional<PatternFileError> ReadOpenFile(const OpenFile& file, const std::string& path,
                                             std::string& contents, const EnoughRead& enough)
{
    std::vector<char> buffer(65536);
    std::size_t askAt = 1;
    for (;;) {
        const ssize_t got = ::read(file.Descriptor(), buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return CannotOpenError(path, errno);
        if (got == 0) return std::nullopt;
        contents.append(buffer.data(), static_cast<std::size_t>(got));
        if (enough && contents.size() >= askAt) {
            if (enough(contents)) return std::nullopt;
            askAt = 2 * contents.size();
        }
    }
}

// The whole file is read at once: parsing from memory is much faster than
// extracting values from a stream one by one. A file longer than the memory
// available is refused before it is read. With enough given, reading stops as
// soon as it is satisfied, and the length of the file does not matter.
std::optional<PatternFileError> LoadText(const std::string& path, PatternText& text,
                                         std::optional<std::uint64_t> bytesAvailable,
                                         const EnoughRead& enough = {})
{
    std::optional<OpenFile> file;
    std::uint64_t size = 0;
    if (auto error = OpenRegularFile(path, file, size)) return error;
    if (!enough) {
        const std::uint64_t available = bytesAvailable ? *bytesAvailable : AvailableMemory();
        if (size > available) return FileTooLargeError(path, size, available);
        if (size < std::numeric_limits<std::size_t>::max())
            text.Contents.reserve(static_cast<std::size_t>(size));
    }
    if (auto error = ReadOpenFile(*file, path, text.Contents, enough)) return error;
    text.Name = VisibleText(FileNameOf(path));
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

// Code points that print as nothing or as a blank: a message quoting them
// would show a value that looks right.
bool IsInvisible(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x034F || c == 0x061C || c == 0x115F
        || c == 0x1160 || c == 0x1680 || c == 0x180E || (c >= 0x2000 && c <= 0x200F)
        || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0x3164
        || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8)
        || (c >= 0x1BCA0 && c <= 0x1BCA3) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// The code point of the well-formed UTF-8 sequence at the start of text and
// its length, or nothing for a byte that does not start one (overlong forms and
// surrogates included).
std::optional<std::pair<char32_t, std::size_t>> DecodeUtf8(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return std::pair{char32_t{lead}, std::size_t{1}};
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (text.size() < length) return std::nullopt;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
    return std::pair{code, length};
}

std::string HexDigits(std::uint32_t value, int digits)
{
    constexpr std::string_view Hex = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = Hex[value & 0xF];
    return text;
}

}   // namespace

std::string VisibleText(std::string_view text)
{
    std::string visible;
    visible.reserve(text.size());
    while (!text.empty()) {
        const auto decoded = DecodeUtf8(text);
        if (!decoded) {
            visible += "<0x" + HexDigits(static_cast<unsigned char>(text.front()), 2) + ">";
            text.remove_prefix(1);
            continue;
        }
        const auto [code, length] = *decoded;
        if (IsInvisible(code))
            visible += "<U+" + HexDigits(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4) + ">";
        else
            visible += text.substr(0, length);
        text.remove_prefix(length);
    }
    return visible;
}

namespace {

// Where to cut text to at most maxBytes without splitting a well-formed UTF-8
// character; bytes that are not text may be cut anywhere.
std::size_t CutPoint(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes) return text.size();
    // A character cut in two starts at most three bytes before the cut.
    const std::size_t earliest = maxBytes >= 3 ? maxBytes - 3 : 0;
    for (std::size_t start = maxBytes; start > earliest; --start) {
        const auto decoded = DecodeUtf8(text.substr(start - 1));
        if (decoded && start - 1 + decoded->second > maxBytes) return start - 1;
    }
    return maxBytes;
}

// The offending text as the user wrote it, shortened and made visible, so that
// even a binary file gives a readable message.
std::string ShownText(std::string_view text)
{
    constexpr std::size_t MaxShown = 24;
    const std::size_t shown = CutPoint(text, MaxShown);
    std::string result = VisibleText(text.substr(0, shown));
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

enum class CountStatus { Ok, NotWhole, OutOfRange };

struct ParsedCount {
    CountStatus Status = CountStatus::NotWhole;
    std::int32_t Value = 0;
};

// A count is judged on its text, not on the nearest double: its exact decimal
// value must be a whole number from 0 to MaxSize. So 4.0, 40E-1 and -0 are
// counts, while 1E-400 and 2.00000000000000001 are not whole, though each
// rounds to a whole double. text has decimal form.
ParsedCount ParseCount(std::string_view text)
{
    const bool negative = text.front() == '-';
    const std::size_t e = std::min(text.find_first_of("Ee"), text.size());
    // Exponent of the last mantissa digit: digit d at position i of the digits
    // (point removed) stands for d x 10^(lastExponent - i + last index).
    const std::int64_t leading = LeadingDigitExponent(text);
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '+' || mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return {CountStatus::Ok, 0};   // zero, however written
    // Every nonzero digit must stand at 10^0 or above, and none at 10^5 or
    // above (the first nonzero digit is the highest).
    std::int64_t value = 0;
    std::int64_t exponent = leading;
    for (std::size_t i = first; i < mantissa.size(); ++i) {
        if (i == point) continue;
        const int digit = mantissa[i] - '0';
        if (digit != 0 && exponent < 0) return {CountStatus::NotWhole, 0};
        if (exponent >= 0) {
            if (exponent > 4) return {CountStatus::OutOfRange, 0};
            value = value * 10 + digit;
        }
        --exponent;
    }
    // Trailing zeros not written: 15E3 is 15 followed by three zeros.
    for (; exponent >= 0; --exponent) value *= 10;
    if (negative || value > MaxSize) return {CountStatus::OutOfRange, 0};
    return {CountStatus::Ok, static_cast<std::int32_t>(value)};
}

// Every header value is checked, the hidden count too when the caller keeps its
// own: a file with a negative count is broken whoever reads it.
std::optional<PatternFileError> ReadHeader(ValueScanner& scanner, const std::string& fileName,
                                           HeaderCounts& counts)
{
    for (int index = 0; index < HeaderValueCount; ++index) {
        const std::optional<Token> token = scanner.Next();
        if (!token) return EndsEarlyError(fileName, scanner.ValuesRead(), HeaderValueCount, counts);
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

// Copies consecutive values, row by row, into rows 1.. and columns 1.. of array.
const double* FillFromRowOne(Array2D<double>& array, int rows, int columns, const double* values)
{
    for (int row = 1; row <= rows; ++row, values += columns) std::copy_n(values, columns, array.Row(row) + 1);
    return values;
}

// Everything one file defines, assembled completely before the state is touched.
TrainingSet BuildProblem(const HeaderCounts& counts, std::int32_t hiddenInForce, std::int32_t responseHidden,
                         const std::vector<double>& values)
{
    TrainingSet problem;
    problem.NumOutputs = counts.Outputs();
    problem.NumHidden = hiddenInForce;
    problem.NumInputs = counts.Inputs();
    problem.NumPatterns = counts.Patterns();
    problem.NumTargets = problem.NumOutputs * problem.NumPatterns;

    const int patterns = problem.NumPatterns;
    problem.InputPatterns.Dimension(patterns, problem.NumInputs);
    problem.DesiredOutputs.Dimension(patterns, problem.NumOutputs);
    problem.OutputResponses.Dimension(patterns, problem.NumOutputs);
    problem.HiddenResponses.Dimension(patterns, responseHidden);
    problem.PatternOrder.assign(static_cast<std::size_t>(patterns) + 1, 0);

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
    const std::uint64_t needed =
        ProblemBytes({counts.Outputs(), responseHidden, counts.Inputs(), counts.Patterns()});
    const std::uint64_t available = bytesAvailable ? *bytesAvailable : AvailableMemory();
    if (needed > available) return TooLargeError(fileName, counts, needed, available);
    const std::int32_t hidden = state.KeepHiddenCount ? state.NumHidden : counts.Hidden();
    TrainingSetOf(state) = BuildProblem(counts, hidden, responseHidden, values);
    return std::nullopt;
}

}   // namespace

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

std::optional<PatternFileError> ReadPatternFile(NetworkState& state, const std::string& path,
                                                std::optional<std::uint64_t> bytesAvailable)
{
    try {
        PatternText text;
        if (auto error = LoadText(path, text, bytesAvailable)) return error;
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
    const auto end = static_cast<std::size_t>(token->Text.data() - text.data()) + token->Text.size();
    return end < text.size();
}

// Only the start of the file is read, however long it is.
PatternFileHeaderResult ReadHeaderOnly(const std::string& path)
{
    PatternFileHeaderResult result;
    PatternText text;
    if (auto error = LoadText(path, text, std::nullopt, HoldsHeader)) {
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

}   // namespace

PatternFileHeaderResult ReadPatternFileHeader(const std::string& path)
{
    try {
        return ReadHeaderOnly(path);
    } catch (const std::bad_alloc&) {
        PatternFileHeaderResult result;
        result.Error = OutOfMemoryError(VisibleText(FileNameOf(path)));
        return result;
    }
}

}   // namespace tolvane
