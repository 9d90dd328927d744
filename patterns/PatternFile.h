#pragma once
// The pattern file: a training set as plain text.
//
// A pattern file is a stream of decimal numbers separated by commas, blanks,
// tabs and line ends in any mix; lines carry no meaning. It starts with four
// header values (outputs, hidden units, inputs, patterns), then holds every
// input of pattern 1, of pattern 2, ..., then every desired output of pattern
// 1, of pattern 2, .... Anything after the last desired output is never read.
//
// A read either succeeds completely or leaves the state exactly as it was: the
// whole file is parsed and checked before anything in the state is replaced.
// Only a regular file is read: a named pipe, a device or a folder is refused
// at once (CannotOpen), never waited on.
// Errors come back as values with a message for the user; nothing is thrown.

#include "NetworkState.h"
#include "VisibleText.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum class PatternFileProblem : std::uint8_t {
    CannotOpen,        // missing, unreadable or not a regular file
    NotANumber,        // a value that is not a decimal number
    NumberTooLarge,    // a value beyond the range of a double
    NotWholeNumber,    // a header value with a fraction
    CountOutOfRange,   // a header value below 0 or above MaxSize
    TooManyTargets,    // outputs x patterns above MaxSize: hits could not be counted
    EndsEarly,         // fewer values than the header calls for
    TooLarge,          // the patterns would need more memory than is available
    OutOfMemory,       // an allocation failed while reading
};

struct PatternFileError {
    PatternFileProblem Problem = PatternFileProblem::CannotOpen;
    std::string Message;   // what is wrong and where, in words for the user
    std::int64_t ValueNumber =
        0;   // 1-based position of the offending value among the file's values; 0 if none
    std::int64_t LineNumber = 0;   // line holding that value; 0 if none
    std::int64_t ValuesExpected =
        0;   // EndsEarly: values the header calls for (4 while the header is incomplete)
    std::int64_t ValuesFound = 0;       // EndsEarly: values the file holds
    std::uint64_t BytesNeeded = 0;      // TooLarge: memory the pattern arrays would take
    std::uint64_t BytesAvailable = 0;   // TooLarge: memory the process could still use
};

// Reads the pattern file at path into the sizes and pattern arrays of the
// state: NumOutputs, NumHidden (kept when KeepHiddenCount is set, though the
// file's value is still read and checked), NumInputs, NumPatterns, NumTargets,
// InputPatterns, DesiredOutputs, and re-created, zero OutputResponses,
// HiddenResponses and PatternOrder. Layers, weights, settings and
// PatternFileName are left alone. On failure the state is unchanged.
//
// The file's hidden count is a suggestion and sizes nothing: HiddenResponses
// gets hidden column 0 only, unless KeepHiddenCount is set, when it is sized
// for the kept NumHidden of the network in place. Header counts are whole
// numbers judged on their text: the exact decimal value written must be a
// whole number from 0 to MaxSize (4.0 and 1E1 are counts, 1E-400 is not).
//
// The file's text and then the arrays are costed before they are made: when
// either needs more than bytesAvailable (measured with AvailableMemory when not
// given) the file is refused as TooLarge; an allocation that fails all the same
// gives OutOfMemory.
std::optional<PatternFileError> ReadPatternFile(NetworkState& state, const std::string& path,
                                                std::optional<std::uint64_t> bytesAvailable = std::nullopt);

// The same read from a file's contents held in memory; fileName names the file
// in messages.
std::optional<PatternFileError> ReadPatternText(NetworkState& state, std::string_view contents,
                                                const std::string& fileName,
                                                std::optional<std::uint64_t> bytesAvailable = std::nullopt);

// The four header values of a pattern file, for comparing a file's shape with
// the current network before reading it.
struct PatternFileHeader {
    std::int16_t NumOutputs = 0;
    std::int16_t NumHidden = 0;
    std::int16_t NumInputs = 0;
    std::int16_t NumPatterns = 0;
};

struct PatternFileHeaderResult {
    PatternFileHeader Header;   // valid only when Error is empty
    std::optional<PatternFileError> Error;
};

// Reads only the first four values of the pattern file at path; each must be a
// whole number from 0 to MaxSize. The file is read only as far as the fourth
// value, so a long file is checked as quickly as a short one.
PatternFileHeaderResult ReadPatternFileHeader(const std::string& path);

}   // namespace tolvane
