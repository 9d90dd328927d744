/*
 * Turns a network's state into lines of text with a checksum at the end, and reads such text back.
 * Writing builds the whole text in memory before it is handed on to be stored. Reading takes the
 * file into memory, checks its header, then its checksum, then parses the body line by line; a
 * refusal at any depth is thrown and becomes an error result at the entry point, so a caller gets
 * a whole network or a reason. Writer and parser follow one fixed order of lines and must be
 * changed together. A network that was read is put into the running state in a separate step,
 * along with its patterns.
 */
#include "NetworkFile.h"

#include "AtomicFile.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <new>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// ------------------------------------------------------------------ checksums

constexpr std::uint64_t FnvOffset = 1469598103934665603ull;
// Both constants are part of the file format: with either one changed, networks saved earlier
// would be refused as damaged.
constexpr std::uint64_t FnvPrime = 1099511628211ull;

// A running hash: each byte is mixed in and the result multiplied, wrapping at 64 bits. The order
// of the calls counts, so whoever compares two hashes must feed both the same values in the same
// order.
struct Fnv {
    std::uint64_t Hash = FnvOffset;
    void Byte(unsigned char byte) { Hash = (Hash ^ byte) * FnvPrime; }
    // The low byte goes first whatever the byte order of the machine, so a checksum made on one
    // machine holds on another.
    void Word(std::uint64_t word)
    {
        for (int n = 0; n < 8; ++n) Byte(static_cast<unsigned char>(word >> (8 * n)));
    }
    // Hashes the bits rather than the value, so 0 and -0, which compare equal, give different
    // checksums.
    void Value(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        Word(bits);
    }
    void Text(std::string_view text)
    {
        for (char c : text) Byte(static_cast<unsigned char>(c));
    }
};

// std::to_chars writes no leading zeros, so they are added here: the value 31 becomes fourteen
// zeros and "1f". Both places that read a checksum insist on 16 digits.
std::string Hex16(std::uint64_t value)
{
    char digits[17] = {};
    const auto result = std::to_chars(digits, digits + 16, value, 16);
    const std::string text(digits, result.ptr);
    return std::string(16 - text.size(), '0') + text;
}

// ------------------------------------------------------------------ writing

std::string Number(double value)
{
    // Without a precision std::to_chars gives the shortest text that reads back to the same value,
    // and ignores the locale, so 0.1 is written "0.1" and weights survive a save unrounded. That
    // form is well below 64 characters, so the result needs no check for a full buffer.
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

const char* YesNo(bool flag) { return flag ? "yes" : "no"; }

// Names and paths take the rest of their line; a backslash, a line end and a
// carriage return are escaped so that any file name fits on one line.
std::string Escaped(std::string_view text)
{
    std::string out;
    for (char c : text) {
        // The backslash needs its own escape: otherwise a name holding a backslash followed by an
        // n would read back as a line end.
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// A key of the state written as one token; "-" for an empty one.
std::string Token(std::string_view key) { return key.empty() ? std::string("-") : std::string(key); }

// Unit 1 speaks for the whole layer, since the file holds one type per layer and ReadBody gives it
// to all the layer's units. A layer without a unit 1 is written as "-".
std::string LayerTypeKey(const Layer& layer)
{
    return Token(layer.size() > 1 ? UnitTypeKey(layer[1].UnitType) : std::string_view());
}

void WriteRows(std::ostringstream& out, const char* title, const Array2D<double>& weights, int senders,
               int receivers)
{
    out << title << '\n';
    // With no receivers each row would be a blank line, so none is written; ReadRows stops at the
    // same test and the two stay in step.
    if (receivers == 0) return;
    for (int s = 1; s <= senders; ++s) {
        for (int r = 1; r <= receivers; ++r) out << (r > 1 ? " " : "") << Number(weights(s, r));
        out << '\n';
    }
}

void WriteThresholds(std::ostringstream& out, const char* title, const Layer& units, int count)
{
    out << title << '\n';
    // An empty layer is its title alone, without a blank line after it, as ReadThresholds expects.
    if (count == 0) return;
    for (int n = 1; n <= count; ++n) out << (n > 1 ? " " : "") << Number(units[n].Threshold);
    out << '\n';
}

// ------------------------------------------------------------------ reading

NetworkFileError Problem(NetworkFileProblem problem, std::string message, int line = 0)
{
    if (line > 0) message = "Line " + std::to_string(line) + ": " + message;
    return {problem, std::move(message), line};
}

// Splits at blanks and tabs. A run of them counts as one separator, so no token is empty and a
// blank line gives no tokens. The tokens are views into the line's own memory, which must outlive
// them.
std::vector<std::string_view> Tokens(std::string_view line)
{
    std::vector<std::string_view> tokens;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = line.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = line.size();
        tokens.push_back(line.substr(start, end - start));
        at = end;
    }
    return tokens;
}

// Thrown inside the reader only, caught at its one entry point.
struct Refusal {
    NetworkFileError Error;
};

// Walks the text once from front to back. The lines and tokens it hands out are views into the
// text given to the constructor, so that text must stay alive and unchanged while they are in use.
// Its methods refuse through Fail, which adds the number of the line read last.
class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}

    int LineNumber() const { return line_; }
    // Tests for at or past the end, because NextLine leaves at_ one beyond the text after a last
    // line that has no line end.
    bool AtEnd() const { return at_ >= text_.size(); }
    std::size_t BytesLeft() const { return text_.size() - at_; }

    std::string_view NextLine()
    {
        if (AtEnd()) Fail(NetworkFileProblem::EndsEarly, "the file ends early, before its last line.");
        std::size_t end = text_.find('\n', at_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(at_, end - at_);
        at_ = end + 1;
        ++line_;
        // Accepts a carriage return before the line end. One that belongs to a name is not lost
        // here, since Escaped has written it as a backslash and an r.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        return line;
    }

    // The values of a line that starts with key; exactly count of them.
    std::vector<std::string_view> Keyed(std::string_view key, std::size_t count)
    {
        const std::string_view line = NextLine();
        std::vector<std::string_view> tokens = Tokens(line);
        // The first token must be the key itself, so a line that is left out, doubled or out of
        // place is refused where it stands.
        if (tokens.empty() || tokens.front() != key)
            Fail(NetworkFileProblem::Damaged, "expected the line \"" + std::string(key) + "\" here.");
        tokens.erase(tokens.begin());
        // Callers index the result without a check of their own, as with values[0] to values[2]
        // after asking for 3, so a wrong number of values must not get past here.
        if (tokens.size() != count)
            Fail(NetworkFileProblem::Damaged,
                 "\"" + std::string(key) + "\" takes " + std::to_string(count)
                     + (count == 1 ? " value" : " values") + ", not " + std::to_string(tokens.size()) + ".");
        return tokens;
    }

    // The rest of a line that starts with key and a blank, unescaped.
    std::string KeyedText(std::string_view key)
    {
        // The line is not split into tokens, because a name or path may hold blanks of its own.
        const std::string_view line = NextLine();
        // What follows the key must be a blank or the end of the line, so that a longer word that
        // begins with the key is not taken for it.
        if (line.substr(0, key.size()) != key || (line.size() > key.size() && line[key.size()] != ' '))
            Fail(NetworkFileProblem::Damaged, "expected the line \"" + std::string(key) + "\" here.");
        // Just one blank is dropped after the key, so blanks at the start of a name survive. A
        // line with nothing after the key gives an empty text.
        const std::string_view rest =
            line.size() > key.size() ? line.substr(key.size() + 1) : std::string_view();
        std::string out;
        for (std::size_t n = 0; n < rest.size(); ++n) {
            if (rest[n] != '\\') {
                out += rest[n];
                continue;
            }
            // A backslash that ends the line has nothing after it; the null character stands in
            // and is refused below like an unknown escape.
            const char next = n + 1 < rest.size() ? rest[n + 1] : '\0';
            if (next == '\\')
                out += '\\';
            else if (next == 'n')
                out += '\n';
            else if (next == 'r')
                out += '\r';
            else
                Fail(NetworkFileProblem::Damaged, "a backslash that escapes nothing.");
            // Steps over the second character of the escape as well. Two backslashes and an n thus
            // give one backslash and an n, not a backslash and a line end.
            ++n;
        }
        return out;
    }

    // Being marked as not returning lets ReadYesNo end in a call to it without a value to return.
    [[noreturn]] void Fail(NetworkFileProblem problem, const std::string& message) const
    {
        throw Refusal{Problem(problem, message, line_)};
    }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int line_ = 0;
};

// Counterpart of Number, and like it free of the locale: the decimal sign is a point. The token
// must be used up to its last character, so "1.5x" is refused, as is a number outside the range of
// a double.
double ReadNumber(const LineReader& lines, std::string_view token)
{
    double value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc{} || result.ptr != token.data() + token.size())
        lines.Fail(NetworkFileProblem::Damaged, "\"" + std::string(token) + "\" is not a number.");
    return value;
}

// Both limits are allowed values. A number too large for Integer is reported by std::from_chars
// instead of wrapping, so 70000 read as a 16-bit integer is refused and does not turn into 4464.
template <typename Integer>
Integer ReadWhole(const LineReader& lines, std::string_view token, Integer least, Integer most)
{
    Integer value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value);
    if (result.ec != std::errc{} || result.ptr != token.data() + token.size() || value < least
        || value > most)
        lines.Fail(NetworkFileProblem::Damaged,
                   "\"" + std::string(token) + "\" is not a whole number from " + std::to_string(least)
                       + " to " + std::to_string(most) + ".");
    return value;
}

// Bounds a count before it serves as an array size, a loop limit or a factor in a product.
std::int32_t ReadCount(const LineReader& lines, std::string_view token)
{
    return ReadWhole<std::int32_t>(lines, token, 0, MaxSize);
}

// Takes the two words YesNo writes and nothing else; "Yes" or "1" is refused as damage.
bool ReadYesNo(const LineReader& lines, std::string_view token)
{
    if (token == "yes") return true;
    if (token == "no") return false;
    std::string message = "\"";
    message.append(token).append("\" is neither yes nor no.");
    lines.Fail(NetworkFileProblem::Damaged, message);
}

// Undoes Token: "-" becomes the empty key and other tokens are taken as they stand.
std::string ReadKey(std::string_view token) { return token == "-" ? std::string() : std::string(token); }

// The mark for no type must be handled first: UnitKindFromKey answers None for a key it does not
// know, and that answer is refused here so that a misspelt type is not read as no type.
UnitKind ReadUnitKind(const LineReader& lines, std::string_view token)
{
    if (token == "-") return UnitKind::None;
    const UnitKind kind = UnitKindFromKey(token);
    if (kind == UnitKind::None)
        lines.Fail(NetworkFileProblem::Damaged, "\"" + std::string(token) + "\" is not a unit type.");
    return kind;
}

// Values still to come must fit in what is left of the file, two bytes at
// least each (a digit and a separator), before anything is made for them: a
// damaged count never asks for more memory than the file could fill.
void ExpectValues(const LineReader& lines, std::uint64_t values)
{
    // With 100 bytes left, 50 values pass and 51 are refused. Halving the bytes instead of
    // doubling the values keeps the test clear of overflow.
    if (values > lines.BytesLeft() / 2)
        lines.Fail(NetworkFileProblem::Damaged,
                   "the sizes call for " + std::to_string(values)
                       + " more values than the rest of the file can hold.");
}

// Counterpart of WriteRows: a title line, then one line per sender with a value for each receiver.
// A row that is too short or too long is refused before its values are stored.
void ReadRows(LineReader& lines, const char* title, Array2D<double>& weights, int senders, int receivers)
{
    lines.Keyed(title, 0);
    // Comes before the test for no receivers, so that an empty matrix is given its shape too.
    weights.Dimension(senders, receivers);
    if (receivers == 0) return;
    for (int s = 1; s <= senders; ++s) {
        const std::vector<std::string_view> tokens = Tokens(lines.NextLine());
        if (tokens.size() != static_cast<std::size_t>(receivers))
            lines.Fail(NetworkFileProblem::Damaged,
                       std::string(title) + " row " + std::to_string(s) + " holds "
                           + std::to_string(tokens.size()) + " values, not " + std::to_string(receivers)
                           + ".");
        // Weights are counted from 1 and tokens from 0.
        for (int r = 1; r <= receivers; ++r)
            weights(s, r) = ReadNumber(lines, tokens[static_cast<std::size_t>(r - 1)]);
    }
}

// Stores into units by index and does not size the layer, so units 1 to count must exist before
// the call; ReadBody sees to that with DimensionLayers.
void ReadThresholds(LineReader& lines, const char* title, Layer& units, int count)
{
    lines.Keyed(title, 0);
    if (count == 0) return;
    const std::vector<std::string_view> tokens = Tokens(lines.NextLine());
    if (tokens.size() != static_cast<std::size_t>(count))
        lines.Fail(NetworkFileProblem::Damaged,
                   std::string(title) + " holds " + std::to_string(tokens.size()) + " values, not "
                       + std::to_string(count) + ".");
    for (int n = 1; n <= count; ++n)
        units[static_cast<std::size_t>(n)].Threshold =
            ReadNumber(lines, tokens[static_cast<std::size_t>(n - 1)]);
}

// Tells three cases apart: a first line that is not this format's, a version that is no whole
// number from 1 up, and a version above the one known here. The refusals are thrown directly and
// not through Fail, so their messages carry no line number.
void ReadHeader(LineReader& lines)
{
    const std::string_view line = lines.NextLine();
    const std::vector<std::string_view> tokens = Tokens(line);
    const std::vector<std::string_view> expected = Tokens(NetworkFileHeader);
    // Wants the words of the header and one more token, the version. The sizes are compared first,
    // so std::equal cannot run past the end of tokens.
    const bool header =
        tokens.size() == expected.size() + 1 && std::equal(expected.begin(), expected.end(), tokens.begin());
    if (!header)
        throw Refusal{Problem(NetworkFileProblem::NotANetworkFile,
                              "This is not a network saved by Tolvane: its first line is not \""
                                  + std::string(NetworkFileHeader) + " " + std::to_string(NetworkFileVersion)
                                  + "\".")};
    int version = 0;
    const std::string_view number = tokens.back();
    const auto result = std::from_chars(number.data(), number.data() + number.size(), version);
    if (result.ec != std::errc{} || result.ptr != number.data() + number.size() || version < 1)
        throw Refusal{Problem(NetworkFileProblem::NotANetworkFile,
                              "This is not a network saved by Tolvane: \"" + std::string(number)
                                  + "\" is no format version.")};
    if (version > NetworkFileVersion)
        throw Refusal{Problem(NetworkFileProblem::NewerVersion,
                              "This network was saved in format " + std::to_string(version)
                                  + " by a newer version of Tolvane; this version reads format "
                                  + std::to_string(NetworkFileVersion) + " only.")};
}

// The last line holds the checksum of every byte before it.
void CheckWhole(std::string_view text)
{
    std::string_view body = text;
    // The final line end is cut off first; otherwise the search below would find that one and the
    // last line would come out empty.
    if (!body.empty() && body.back() == '\n') body.remove_suffix(1);
    if (!body.empty() && body.back() == '\r') body.remove_suffix(1);
    // The last line starts after the last line end still in body, or at 0 when the text is a
    // single line.
    const std::size_t lineStart = body.rfind('\n') == std::string_view::npos ? 0 : body.rfind('\n') + 1;
    const std::vector<std::string_view> last = Tokens(body.substr(lineStart));
    // A checksum with fewer than 16 digits counts as a file cut short, not as one that was
    // changed.
    if (last.size() != 2 || last[0] != "checksum" || last[1].size() != 16)
        throw Refusal{Problem(NetworkFileProblem::EndsEarly,
                              "The file ends early: its last line, the checksum, is missing. "
                              "It may have been cut short while it was copied or written.")};
    Fnv fnv;
    // Covers the bytes up to and including the line end before the checksum line, the same stretch
    // NetworkFileText hashes. The digits are then compared as text, so they must be in lower case
    // as Hex16 writes them.
    fnv.Text(text.substr(0, lineStart));
    if (Hex16(fnv.Hash) != last[1])
        throw Refusal{Problem(NetworkFileProblem::Damaged,
                              "The file has been changed or damaged since it was saved: its checksum does "
                              "not match its contents.")};
}

// Reads the lines in the order NetworkFileText writes them. The checksum has matched by now, but
// that shows just that the text is the one that was hashed, so sizes and values are still checked
// before they are used.
SavedNetwork ReadBody(LineReader& lines)
{
    SavedNetwork saved;
    NetworkState& net = saved.Network;
    PatternFileRecord& patterns = saved.Patterns;

    patterns.Name = lines.KeyedText("pattern-file");
    patterns.Path = lines.KeyedText("pattern-path");
    auto values = lines.Keyed("pattern-shape", 3);
    patterns.NumOutputs = ReadCount(lines, values[0]);
    patterns.NumInputs = ReadCount(lines, values[1]);
    patterns.NumPatterns = ReadCount(lines, values[2]);
    // For example, 100 outputs and 327 patterns make 32700 and pass, while 328 patterns make 32800
    // and are refused. The product is formed in 64 bits.
    if (std::int64_t{patterns.NumOutputs} * patterns.NumPatterns > MaxSize)
        lines.Fail(NetworkFileProblem::Damaged, "outputs times patterns exceeds 32767.");
    values = lines.Keyed("pattern-checksum", 1);
    // Must come before the block below, which reads 16 characters from the token whatever its
    // length.
    if (values[0].size() != 16) lines.Fail(NetworkFileProblem::Damaged, "the checksum takes 16 hex digits.");
    {
        std::uint64_t checksum = 0;
        const auto result = std::from_chars(values[0].data(), values[0].data() + 16, checksum, 16);
        if (result.ec != std::errc{} || result.ptr != values[0].data() + 16)
            lines.Fail(NetworkFileProblem::Damaged, "the checksum takes 16 hex digits.");
        patterns.Checksum = checksum;
    }

    values = lines.Keyed("sizes", 3);
    net.NumOutputs = ReadCount(lines, values[0]);
    net.NumHidden = ReadCount(lines, values[1]);
    net.NumInputs = ReadCount(lines, values[2]);
    // The writer takes both pairs of numbers from the same state, so a difference between them
    // can't come from a save.
    if (net.NumOutputs != patterns.NumOutputs || net.NumInputs != patterns.NumInputs)
        lines.Fail(NetworkFileProblem::Damaged,
                   "the network's outputs and inputs differ from its patterns'.");
    // The file records the shape and checksum of the patterns but not their values, so the network
    // read here has none; TakeUpSavedNetwork is given them separately.
    net.NumPatterns = 0;
    net.NumTargets = 0;

    net.NetworkType = ReadKey(lines.Keyed("network-type", 1)[0]);
    values = lines.Keyed("unit-types", 2);
    // The two kinds are held until the layers have been sized, and are set on the units near the
    // end.
    const UnitKind outputKind = ReadUnitKind(lines, values[0]);
    const UnitKind hiddenKind = ReadUnitKind(lines, values[1]);
    net.DirectConnections = ReadYesNo(lines, lines.Keyed("direct-connections", 1)[0]);
    net.LearningRate = ReadNumber(lines, lines.Keyed("learning-rate", 1)[0]);
    values = lines.Keyed("weight-starts", 3);
    net.MinStartWeight = ReadNumber(lines, values[0]);
    net.MaxStartWeight = ReadNumber(lines, values[1]);
    net.WeightSign = ReadKey(values[2]);
    values = lines.Keyed("threshold-starts", 3);
    net.MinStartBias = ReadNumber(lines, values[0]);
    net.MaxStartBias = ReadNumber(lines, values[1]);
    net.BiasSign = ReadKey(values[2]);
    net.RandomizeOrder = ReadYesNo(lines, lines.Keyed("randomize-order", 1)[0]);
    net.FreezeThresholds = ReadYesNo(lines, lines.Keyed("freeze-thresholds", 1)[0]);
    values = lines.Keyed("stopping-rules", 2);
    net.StopAtMaxEpochs = ReadYesNo(lines, values[0]);
    net.StopOnAllHits = ReadYesNo(lines, values[1]);
    constexpr std::int32_t MostEpochs = std::numeric_limits<std::int32_t>::max();
    net.MaxEpochs = ReadWhole<std::int32_t>(lines, lines.Keyed("max-epochs", 1)[0], 0, MostEpochs);
    net.PrintInterval = ReadWhole<std::int32_t>(lines, lines.Keyed("print-interval", 1)[0], 0, MaxSize);
    net.HitCriterion = ReadNumber(lines, lines.Keyed("hit-criterion", 1)[0]);

    constexpr std::uint64_t MostDraws = std::numeric_limits<std::uint64_t>::max();
    values = lines.Keyed("generator", 3);
    // Filled in completely first, so the generator is moved once, after all three values have been
    // accepted.
    RandomPosition position;
    position.RunSeed = ReadWhole<Seed>(lines, values[0], 0, std::numeric_limits<Seed>::max());
    position.Stream = ReadWhole<std::uint64_t>(lines, values[1], 0, MostDraws);
    position.Draws = ReadWhole<std::uint64_t>(lines, values[2], 0, MostDraws);
    net.Random.MoveTo(position);

    // This line has either 2 or 10 tokens, so it is split here and not by Keyed, which wants one
    // fixed number of values.
    const std::vector<std::string_view> started = Tokens(lines.NextLine());
    if (started.size() == 2 && started[0] == "started" && started[1] == "none") {
        net.Start = StartingDraw{};
    } else if (started.size() == 10 && started[0] == "started") {
        StartingDraw& start = net.Start;
        start.Drawn = true;
        start.RunSeed = ReadWhole<Seed>(lines, started[1], 0, std::numeric_limits<Seed>::max());
        start.MinStartWeight = ReadNumber(lines, started[2]);
        start.MaxStartWeight = ReadNumber(lines, started[3]);
        start.WeightSign = ReadKey(started[4]);
        start.MinStartBias = ReadNumber(lines, started[5]);
        start.MaxStartBias = ReadNumber(lines, started[6]);
        start.BiasSign = ReadKey(started[7]);
        // The writer leaves out the seed of AfterDraw, and it is taken to be the seed of the draw
        // itself. It must therefore have been read before this line.
        start.AfterDraw = {start.RunSeed, ReadWhole<std::uint64_t>(lines, started[8], 0, MostDraws),
                           ReadWhole<std::uint64_t>(lines, started[9], 0, MostDraws)};
    } else {
        lines.Fail(NetworkFileProblem::Damaged,
                   "expected the line \"started\" with 9 values, or \"started none\".");
    }

    net.EpochCount = ReadWhole<std::int32_t>(lines, lines.Keyed("epochs", 1)[0], 0, MostEpochs);
    values = lines.Keyed("measurement", 2);
    net.TotalSSE = ReadNumber(lines, values[0]);
    net.HitCount = ReadWhole<std::int16_t>(lines, values[1], 0, MaxSize);

    // The limit comes before the rows because they are stored at indexes 1 to rows of SSEHistory,
    // which is not sized here.
    const int rows = ReadWhole<int>(lines, lines.Keyed("history", 1)[0], 0, SSEHistoryRows);
    net.SSEHistoryCount = static_cast<std::int16_t>(rows);
    for (int n = 1; n <= rows; ++n) {
        const std::vector<std::string_view> row = Tokens(lines.NextLine());
        if (row.size() != 2)
            lines.Fail(NetworkFileProblem::Damaged, "a history row holds an epoch and a total SSE.");
        net.SSEHistory[static_cast<std::size_t>(n)] = {ReadNumber(lines, row[0]), ReadNumber(lines, row[1])};
    }

    // Widened to 64 bits before multiplying: one product can reach 32767 x 32767 = 1073676289, and
    // three of those would not fit a signed 32-bit sum.
    const std::uint64_t inputs = static_cast<std::uint64_t>(net.NumInputs);
    const std::uint64_t hidden = static_cast<std::uint64_t>(net.NumHidden);
    const std::uint64_t outputs = static_cast<std::uint64_t>(net.NumOutputs);
    // With 2 inputs, 3 hidden units, 2 outputs and direct connections this is 6 + 6 + 4 + 3 + 2 =
    // 21 values, so at least 42 bytes must be left.
    ExpectValues(lines,
                 inputs * hidden + hidden * outputs + (net.DirectConnections ? inputs * outputs : 0) + hidden
                     + outputs);
    // Placed after ExpectValues, so that nothing is sized from counts the file could not fill, and
    // before the thresholds and unit types, which are stored in the layers by index.
    DimensionLayers(net);
    ReadRows(lines, "input-hidden-weights", net.InputHiddenWeights, net.NumInputs, net.NumHidden);
    ReadRows(lines, "hidden-output-weights", net.HiddenOutputWeights, net.NumHidden, net.NumOutputs);
    // These rows are in the file only when the flag read earlier says yes; the writer makes the
    // same choice.
    if (net.DirectConnections)
        ReadRows(lines, "input-output-weights", net.InputOutputWeights, net.NumInputs, net.NumOutputs);
    ReadThresholds(lines, "output-thresholds", net.OutputUnits, net.NumOutputs);
    ReadThresholds(lines, "hidden-thresholds", net.HiddenUnits, net.NumHidden);
    for (std::size_t n = 1; n < net.OutputUnits.size(); ++n) net.OutputUnits[n].UnitType = outputKind;
    for (std::size_t n = 1; n < net.HiddenUnits.size(); ++n) net.HiddenUnits[n].UnitType = hiddenKind;

    // Looks only for the line itself, to show that the body ended where it should; CheckWhole has
    // already compared the digits.
    const std::vector<std::string_view> last = Tokens(lines.NextLine());
    if (last.empty() || last.front() != "checksum")
        lines.Fail(NetworkFileProblem::Damaged, "expected the checksum line here.");
    net.FreshStart = false;
    return saved;
}

// Opened without waiting (a FIFO put in the file's place must not hang the
// program) and checked on the open descriptor, so what is read is what was
// checked.
std::optional<std::string> ReadWholeFile(const std::string& path, std::string& text)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno == ENOENT) return std::string("It cannot be found: ") + std::strerror(errno) + ".";
        return std::string("It cannot be opened: ") + std::strerror(errno) + ".";
    }
    struct stat info {};
    std::optional<std::string> reason;
    // A reason set here skips the reading loop but still reaches the close below.
    if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) reason = "It is not a file.";
    char block[65536];
    while (!reason) {
        const ssize_t got = read(descriptor, block, sizeof block);
        // A read interrupted by a signal before it got any data is simply tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) reason = "It could not be read to its end.";
        // Zero bytes mean the end of the file. After an error the reason is already set, and what
        // was read so far stays in text, which the caller then leaves unused.
        if (got <= 0) break;
        text.append(block, static_cast<std::size_t>(got));
    }
    close(descriptor);
    return reason;
}

}   // namespace

// ------------------------------------------------------------------ public

std::uint64_t PatternChecksum(const TrainingSet& patterns)
{
    // The three sizes go in ahead of the values, so that the same numbers arranged as 2 rows of 3
    // and as 3 rows of 2 give different checksums.
    Fnv fnv;
    fnv.Word(static_cast<std::uint64_t>(patterns.NumOutputs));
    fnv.Word(static_cast<std::uint64_t>(patterns.NumInputs));
    fnv.Word(static_cast<std::uint64_t>(patterns.NumPatterns));
    for (int p = 1; p <= patterns.NumPatterns; ++p)
        for (int i = 1; i <= patterns.NumInputs; ++i) fnv.Value(patterns.InputPatterns(p, i));
    for (int p = 1; p <= patterns.NumPatterns; ++p)
        for (int k = 1; k <= patterns.NumOutputs; ++k) fnv.Value(patterns.DesiredOutputs(p, k));
    return fnv.Hash;
}

// What a saved file keeps in place of the patterns: where they came from, their shape and a
// checksum by which MatchPatterns can recognise them.
PatternFileRecord PatternRecordOf(const NetworkState& state)
{
    return {state.PatternFileName, state.PatternFilePath, state.NumOutputs,
            state.NumInputs,       state.NumPatterns,     PatternChecksum(TrainingSetOf(state))};
}

// The order of lines here is the order ReadBody demands, and the optional input-output rows depend
// on a flag written further up. A line added, moved or dropped here needs the same change there.
std::string NetworkFileText(const NetworkState& state)
{
    const PatternFileRecord patterns = PatternRecordOf(state);
    std::ostringstream out;
    out << NetworkFileHeader << ' ' << NetworkFileVersion << '\n';
    out << "pattern-file " << Escaped(patterns.Name) << '\n';
    out << "pattern-path " << Escaped(patterns.Path) << '\n';
    out << "pattern-shape " << patterns.NumOutputs << ' ' << patterns.NumInputs << ' ' << patterns.NumPatterns
        << '\n';
    out << "pattern-checksum " << Hex16(patterns.Checksum) << '\n';
    out << "sizes " << state.NumOutputs << ' ' << state.NumHidden << ' ' << state.NumInputs << '\n';
    out << "network-type " << Token(state.NetworkType) << '\n';
    out << "unit-types " << LayerTypeKey(state.OutputUnits) << ' ' << LayerTypeKey(state.HiddenUnits) << '\n';
    out << "direct-connections " << YesNo(state.DirectConnections) << '\n';
    out << "learning-rate " << Number(state.LearningRate) << '\n';
    out << "weight-starts " << Number(state.MinStartWeight) << ' ' << Number(state.MaxStartWeight) << ' '
        << Token(state.WeightSign) << '\n';
    out << "threshold-starts " << Number(state.MinStartBias) << ' ' << Number(state.MaxStartBias) << ' '
        << Token(state.BiasSign) << '\n';
    out << "randomize-order " << YesNo(state.RandomizeOrder) << '\n';
    out << "freeze-thresholds " << YesNo(state.FreezeThresholds) << '\n';
    out << "stopping-rules " << YesNo(state.StopAtMaxEpochs) << ' ' << YesNo(state.StopOnAllHits) << '\n';
    out << "max-epochs " << state.MaxEpochs << '\n';
    out << "print-interval " << state.PrintInterval << '\n';
    out << "hit-criterion " << Number(state.HitCriterion) << '\n';
    const RandomPosition& position = state.Random.Position();
    out << "generator " << position.RunSeed << ' ' << position.Stream << ' ' << position.Draws << '\n';
    const StartingDraw& start = state.Start;
    // The seed of AfterDraw is not written, as ReadBody takes it from start.RunSeed; that leaves 9
    // values after the word.
    if (start.Drawn)
        out << "started " << start.RunSeed << ' ' << Number(start.MinStartWeight) << ' '
            << Number(start.MaxStartWeight) << ' ' << Token(start.WeightSign) << ' '
            << Number(start.MinStartBias) << ' ' << Number(start.MaxStartBias) << ' ' << Token(start.BiasSign)
            << ' ' << start.AfterDraw.Stream << ' ' << start.AfterDraw.Draws << '\n';
    else
        out << "started none\n";
    out << "epochs " << state.EpochCount << '\n';
    out << "measurement " << Number(state.TotalSSE) << ' ' << state.HitCount << '\n';
    out << "history " << state.SSEHistoryCount << '\n';
    for (int n = 1; n <= state.SSEHistoryCount; ++n)
        out << Number(state.SSEHistory[static_cast<std::size_t>(n)].Epoch) << ' '
            << Number(state.SSEHistory[static_cast<std::size_t>(n)].SSE) << '\n';
    WriteRows(out, "input-hidden-weights", state.InputHiddenWeights, state.NumInputs, state.NumHidden);
    WriteRows(out, "hidden-output-weights", state.HiddenOutputWeights, state.NumHidden, state.NumOutputs);
    if (state.DirectConnections)
        WriteRows(out, "input-output-weights", state.InputOutputWeights, state.NumInputs, state.NumOutputs);
    WriteThresholds(out, "output-thresholds", state.OutputUnits, state.NumOutputs);
    WriteThresholds(out, "hidden-thresholds", state.HiddenUnits, state.NumHidden);

    // The checksum is taken over the finished text, with the line end of its last line, and is
    // then appended, so it does not cover itself.
    std::string text = out.str();
    Fnv fnv;
    fnv.Text(text);
    text += "checksum " + Hex16(fnv.Hash) + '\n';
    return text;
}

// The text is made in full before the path is touched, so running out of memory while making it
// leaves a file already there as it was. What comes back is the reason for a failure.
std::optional<std::string> SaveNetworkFile(const NetworkState& state, const std::string& path)
{
    std::string text;
    try {
        text = NetworkFileText(state);
    } catch (const std::bad_alloc&) {
        return std::string("There is not enough memory to write it.");
    }
    return WriteFileAtomically(path, text);
}

NetworkFileResult ReadNetworkText(std::string_view text)
{
    try {
        LineReader lines(text);
        // The header is checked before the checksum, so a file of another kind or a newer format
        // is named as such and not reported as damaged. The checksum comes before the body, so a
        // file that was cut short or changed gets that reason and not a complaint about some line
        // in the middle.
        ReadHeader(lines);
        CheckWhole(text);
        NetworkFileResult result;
        result.Saved.emplace(ReadBody(lines));
        return result;
    } catch (const Refusal& refusal) {
        // What ReadBody had filled in so far was its own local value and is gone by now, so no
        // half-read network gets out.
        return {std::nullopt, refusal.Error};
    } catch (const std::bad_alloc&) {
        return {std::nullopt,
                Problem(NetworkFileProblem::OutOfMemory, "There is not enough memory to read this network.")};
    }
}

// Handles the failures of fetching the bytes, including too little memory to hold them; what is
// wrong with the contents is left to ReadNetworkText.
NetworkFileResult ReadNetworkFile(const std::string& path)
{
    std::string text;
    try {
        if (auto reason = ReadWholeFile(path, text))
            return {std::nullopt,
                    Problem(NetworkFileProblem::CannotOpen,
                            "The network file " + path + " cannot be read. " + *reason)};
    } catch (const std::bad_alloc&) {
        return {std::nullopt,
                Problem(NetworkFileProblem::OutOfMemory, "There is not enough memory to read this network.")};
    }
    return ReadNetworkText(text);
}

// Inputs and outputs decide whether the patterns fit the network at all, so they are compared
// first. Another number of patterns still fits and counts as other values. The name and path are
// not compared, so a file that was moved or renamed still matches.
PatternMatch MatchPatterns(const PatternFileRecord& record, const TrainingSet& patterns)
{
    if (patterns.NumOutputs != record.NumOutputs || patterns.NumInputs != record.NumInputs)
        return PatternMatch::OtherShape;
    if (patterns.NumPatterns != record.NumPatterns || PatternChecksum(patterns) != record.Checksum)
        return PatternMatch::OtherValues;
    return PatternMatch::Same;
}

// The patterns must have the saved network's numbers of inputs and outputs: OtherShape is not
// refused here, so the caller has to rule it out first. Patterns with other values are accepted.
// Both large arguments are taken by value and moved from.
void TakeUpSavedNetwork(NetworkState& state, SavedNetwork saved, TrainingSet patterns,
                        const std::string& patternPath)
{
    // Has to be settled before patterns is moved into the state below.
    const bool same = MatchPatterns(saved.Patterns, patterns) == PatternMatch::Same;
    NetworkState& net = saved.Network;
    // Field by field: whatever else the state keeps about the program (the
    // report's name, the generalisation page's last check) stays as it is.
    const std::int32_t hidden = net.NumHidden;
    // Sets the state's pattern and output counts, from which the two response arrays below are
    // sized, so it must come before them.
    TrainingSetOf(state) = std::move(patterns);
    state.NumHidden = hidden;
    state.HiddenResponses.Dimension(state.NumPatterns, hidden);
    state.OutputResponses.Dimension(state.NumPatterns, state.NumOutputs);

    state.InputUnits = std::move(net.InputUnits);
    state.HiddenUnits = std::move(net.HiddenUnits);
    state.OutputUnits = std::move(net.OutputUnits);
    state.InputHiddenWeights = std::move(net.InputHiddenWeights);
    state.HiddenOutputWeights = std::move(net.HiddenOutputWeights);
    state.InputOutputWeights = std::move(net.InputOutputWeights);

    state.NetworkType = net.NetworkType;
    state.LearningRate = net.LearningRate;
    state.MinStartWeight = net.MinStartWeight;
    state.MaxStartWeight = net.MaxStartWeight;
    state.WeightSign = net.WeightSign;
    state.MinStartBias = net.MinStartBias;
    state.MaxStartBias = net.MaxStartBias;
    state.BiasSign = net.BiasSign;
    state.RandomizeOrder = net.RandomizeOrder;
    state.FreezeThresholds = net.FreezeThresholds;
    state.DirectConnections = net.DirectConnections;
    state.StopAtMaxEpochs = net.StopAtMaxEpochs;
    state.StopOnAllHits = net.StopOnAllHits;
    state.MaxEpochs = net.MaxEpochs;
    state.PrintInterval = net.PrintInterval;
    state.HitCriterion = net.HitCriterion;

    // The count goes on only with the very patterns the network was saved with: a saved 500 stays
    // 500 for those and becomes 0 for others.
    state.EpochCount = same ? net.EpochCount : 0;
    state.HitCount = net.HitCount;
    state.TotalSSE = net.TotalSSE;
    state.FreshStart = false;
    state.KeepHiddenCount = false;
    // "sets/xor.net" gives the name "xor.net"; a path without a slash is its own name.
    const std::string::size_type slash = patternPath.find_last_of('/');
    state.PatternFileName = slash == std::string::npos ? patternPath : patternPath.substr(slash + 1);
    state.PatternFilePath = patternPath;
    state.SSEHistory = net.SSEHistory;
    state.SSEHistoryCount = net.SSEHistoryCount;
    state.Random.MoveTo(net.Random.Position());
    state.Start = net.Start;
    MarkNetworkChanged(state);
}

}   // namespace tolvane
