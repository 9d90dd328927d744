// Fuzz target of the pattern-file reader. The first byte of an input chooses
// how the state is set up before the read (a kept hidden count or not); the
// rest is the file. Checks what must hold for every file:
// - a refused file leaves the problem and the network exactly as they were,
//   and its message says something;
// - an accepted file gives sizes and arrays that agree with each other;
// - every value an accepted file gives, counts included, is the one strtod
//   reads from the same piece of text, bit for bit (the sign of zero too), so
//   a wrong number is a finding as much as a crash is;
// - a refusal for a value that is no number, a number too large or a file
//   that ends early agrees with that independent reading;
// - the visible form of any text has nothing left to make visible.

#include "PatternFile.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {
namespace {

// Small enough that a header asking for much is refused as too large, as it
// would be on a machine with little memory.
constexpr std::uint64_t FuzzMemory = 64u << 20;

void Require(bool condition, const char* what)
{
    if (condition) return;
    std::fprintf(stderr, "pattern-file fuzz: %s\n", what);
    std::abort();
}

NetworkState StartingState(bool keepHidden)
{
    NetworkState state;
    state.NumOutputs = 2;
    state.NumHidden = 3;
    state.NumInputs = 2;
    state.NumPatterns = 1;
    state.NumTargets = 2;
    state.InputPatterns.Dimension(1, 2);
    state.InputPatterns(1, 2) = 0.5;
    state.DesiredOutputs.Dimension(1, 2);
    state.DesiredOutputs(1, 1) = 1;
    state.OutputResponses.Dimension(1, 2);
    state.HiddenResponses.Dimension(1, 3);
    state.HiddenResponses(1, 3) = 0.25;
    state.PatternOrder = {0, 1};
    state.HiddenUnits = Layer(4);
    state.HiddenUnits[2].Threshold = -1;
    state.InputHiddenWeights.Dimension(2, 3);
    state.InputHiddenWeights(1, 1) = 0.125;
    state.KeepHiddenCount = keepHidden;
    state.PatternFileName = "before.net";
    return state;
}

bool SameProblemAndNetwork(const NetworkState& a, const NetworkState& b)
{
    return a.NumOutputs == b.NumOutputs && a.NumHidden == b.NumHidden && a.NumInputs == b.NumInputs
        && a.NumPatterns == b.NumPatterns && a.NumTargets == b.NumTargets
        && a.InputPatterns == b.InputPatterns && a.DesiredOutputs == b.DesiredOutputs
        && a.OutputResponses == b.OutputResponses && a.HiddenResponses == b.HiddenResponses
        && a.PatternOrder == b.PatternOrder && a.HiddenUnits == b.HiddenUnits
        && a.InputHiddenWeights == b.InputHiddenWeights && a.KeepHiddenCount == b.KeepHiddenCount
        && a.PatternFileName == b.PatternFileName;
}

void CheckAccepted(const NetworkState& state, const NetworkState& before)
{
    const int patterns = state.NumPatterns;
    Require(state.NumTargets == state.NumOutputs * patterns, "NumTargets is not outputs x patterns");
    Require(state.NumTargets <= MaxSize, "more desired outputs than hits can count");
    Require(state.InputPatterns.LastRow() == patterns && state.InputPatterns.LastColumn() == state.NumInputs,
            "InputPatterns has the wrong shape");
    Require(state.DesiredOutputs.LastRow() == patterns
                && state.DesiredOutputs.LastColumn() == state.NumOutputs,
            "DesiredOutputs has the wrong shape");
    Require(state.OutputResponses.LastRow() == patterns
                && state.OutputResponses.LastColumn() == state.NumOutputs,
            "OutputResponses has the wrong shape");
    const int responseHidden = before.KeepHiddenCount ? before.NumHidden : 0;
    Require(state.HiddenResponses.LastRow() == patterns
                && state.HiddenResponses.LastColumn() == responseHidden,
            "HiddenResponses is sized from the wrong hidden count");
    Require(!before.KeepHiddenCount || state.NumHidden == before.NumHidden, "a kept hidden count changed");
    Require(state.PatternOrder.size() == static_cast<std::size_t>(patterns) + 1,
            "PatternOrder has the wrong size");
    Require(state.HiddenUnits == before.HiddenUnits && state.InputHiddenWeights == before.InputHiddenWeights
                && state.PatternFileName == before.PatternFileName,
            "the read touched the network or the file name");
}

// ---------------------------------------------------------------------------
// The same file read apart from the reader: split at commas, blanks, tabs and
// line ends (after a UTF-8 byte order mark), each piece read by strtod.

std::vector<std::string> PiecesOf(std::string_view contents)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    constexpr std::string_view Separators = ", \t\r\n";
    if (contents.starts_with(ByteOrderMark)) contents.remove_prefix(ByteOrderMark.size());
    std::vector<std::string> pieces;
    std::string piece;
    for (const char c : contents) {
        if (Separators.find(c) == std::string_view::npos) {
            piece += c;
        } else if (!piece.empty()) {
            pieces.push_back(piece);
            piece.clear();
        }
    }
    if (!piece.empty()) pieces.push_back(piece);
    return pieces;
}

struct StrtodReading {
    bool Whole = false;   // strtod took every character of the piece
    double Value = 0;
};

StrtodReading ReadByStrtod(const std::string& piece)
{
    char* end = nullptr;
    const double value = std::strtod(piece.c_str(), &end);
    return {end == piece.c_str() + piece.size(), value};
}

// strtod also reads "inf", "nan", hexadecimal and leading white space, which
// are no values of a pattern file: those are left to the reader.
bool LooksDecimal(const std::string& piece)
{
    return piece.find_first_not_of("0123456789+-.eE") == std::string::npos;
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The value of piece `index` (0-based) as strtod reads it; a finding when
// strtod cannot read all of a piece the reader accepted.
double ExpectedValue(const std::vector<std::string>& pieces, std::size_t index)
{
    Require(index < pieces.size(), "an accepted file has fewer values than its header calls for");
    const StrtodReading reading = ReadByStrtod(pieces[index]);
    if (!reading.Whole) {
        std::fprintf(stderr, "pattern-file fuzz: value %zu \"%s\" accepted, but strtod stops early\n",
                     index + 1, VisibleText(pieces[index]).c_str());
        std::abort();
    }
    return reading.Value;
}

void RequireValue(double stored, const std::vector<std::string>& pieces, std::size_t index)
{
    const double expected = ExpectedValue(pieces, index);
    if (SameBits(stored, expected)) return;
    std::fprintf(stderr, "pattern-file fuzz: value %zu \"%s\" stored as %a, strtod reads %a\n", index + 1,
                 VisibleText(pieces[index]).c_str(), stored, expected);
    std::abort();
}

void RequireCount(std::int32_t stored, const std::vector<std::string>& pieces, std::size_t index)
{
    const double expected = ExpectedValue(pieces, index);
    if (expected == static_cast<double>(stored)) return;
    std::fprintf(stderr, "pattern-file fuzz: header value %zu \"%s\" stored as %d, strtod reads %a\n",
                 index + 1, VisibleText(pieces[index]).c_str(), static_cast<int>(stored), expected);
    std::abort();
}

void CompareAccepted(const NetworkState& state, const NetworkState& before, std::string_view contents)
{
    const std::vector<std::string> pieces = PiecesOf(contents);
    RequireCount(state.NumOutputs, pieces, 0);
    if (before.KeepHiddenCount) {
        const double suggested = ExpectedValue(pieces, 1);
        Require(suggested >= 0 && suggested <= MaxSize && suggested == std::floor(suggested),
                "a kept hidden count let a header value through that is no count");
    } else {
        RequireCount(state.NumHidden, pieces, 1);
    }
    RequireCount(state.NumInputs, pieces, 2);
    RequireCount(state.NumPatterns, pieces, 3);
    std::size_t next = 4;
    for (int p = 1; p <= state.NumPatterns; ++p)
        for (int i = 1; i <= state.NumInputs; ++i) RequireValue(state.InputPatterns(p, i), pieces, next++);
    for (int p = 1; p <= state.NumPatterns; ++p)
        for (int k = 1; k <= state.NumOutputs; ++k) RequireValue(state.DesiredOutputs(p, k), pieces, next++);
}

// The refusals strtod can judge: the piece named is no number, or too large a
// number, and a file that ends early has as many values as it says.
void CompareRefused(const PatternFileError& error, std::string_view contents)
{
    const std::vector<std::string> pieces = PiecesOf(contents);
    const auto named = [&]() -> const std::string& {
        Require(error.ValueNumber >= 1 && static_cast<std::size_t>(error.ValueNumber) <= pieces.size(),
                "a refusal names a value the file does not have");
        return pieces[static_cast<std::size_t>(error.ValueNumber) - 1];
    };
    switch (error.Problem) {
    case PatternFileProblem::NotANumber: {
        const std::string& piece = named();
        Require(!ReadByStrtod(piece).Whole || !LooksDecimal(piece), "a decimal number refused as no number");
        break;
    }
    case PatternFileProblem::NumberTooLarge: {
        const StrtodReading reading = ReadByStrtod(named());
        Require(reading.Whole && std::isinf(reading.Value),
                "a number refused as too large that strtod holds");
        break;
    }
    case PatternFileProblem::EndsEarly:
        Require(error.ValuesFound == static_cast<std::int64_t>(pieces.size()),
                "a file that ends early miscounts its values");
        Require(error.ValuesFound < error.ValuesExpected, "a file that ends early has all its values");
        break;
    default:
        break;
    }
}

}   // namespace
}   // namespace tolvane

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace tolvane;
    if (size == 0) return 0;
    const bool keepHidden = (data[0] & 1) != 0;
    const std::string_view contents(reinterpret_cast<const char*>(data) + 1, size - 1);

    NetworkState state = StartingState(keepHidden);
    const NetworkState before = StartingState(keepHidden);
    const auto error = ReadPatternText(state, contents, "fuzz.net", FuzzMemory);
    if (error) {
        Require(!error->Message.empty(), "a refusal without a message");
        Require(SameProblemAndNetwork(state, before), "a refused file changed the state");
        CompareRefused(*error, contents);
    } else {
        CheckAccepted(state, before);
        CompareAccepted(state, before, contents);
    }

    const std::string visible = VisibleText(contents);
    Require(VisibleText(visible) == visible, "the visible form still holds something invisible");
    return 0;
}
