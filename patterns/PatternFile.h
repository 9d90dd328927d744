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
// Errors come back as values with a message for the user; nothing is thrown.

#include "NetworkState.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tolvane {

enum class PatternFileProblem : std::uint8_t {
    CannotOpen,        // missing, unreadable or not a regular file
    NotANumber,        // a value that is not a decimal number
    NumberTooLarge,    // a value beyond the range of a double
    NotWholeNumber,    // a header value with a fraction
    CountOutOfRange,   // a header value below 0 or above MaxSize
    TooManyTargets,    // outputs x patterns above MaxSize: hits could not be counted
    EndsEarly,         // fewer values than the header calls for
};

struct PatternFileError {
    PatternFileProblem Problem = PatternFileProblem::CannotOpen;
    std::string Message;   // what is wrong and where, in words for the user
    std::int64_t ValueNumber =
        0;   // 1-based position of the offending value among the file's values; 0 if none
    std::int64_t LineNumber = 0;   // line holding that value; 0 if none
    std::int64_t ValuesExpected =
        0;   // EndsEarly: values the header calls for (4 while the header is incomplete)
    std::int64_t ValuesFound = 0;   // EndsEarly: values the file holds
};

// Reads the pattern file at path into the sizes and pattern arrays of the
// state: NumOutputs, NumHidden (kept when KeepHiddenCount is set, though the
// file's value is still read and checked), NumInputs, NumPatterns, NumTargets,
// InputPatterns, DesiredOutputs, and re-created, zero OutputResponses,
// HiddenResponses and PatternOrder. Layers, weights, settings and
// PatternFileName are left alone. On failure the state is unchanged.
std::optional<PatternFileError> ReadPatternFile(NetworkState& state, const std::string& path);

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
// whole number from 0 to MaxSize. The rest of the file is not examined.
PatternFileHeaderResult ReadPatternFileHeader(const std::string& path);

}   // namespace tolvane
