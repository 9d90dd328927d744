#pragma once
// Saved networks (.tolnet): a trained network with everything needed to go on
// with it later, as plain text that other programs can read too.
//
// The file holds the sizes, the network type and the unit types of the
// layers, every weight and threshold, the settings, the seed and the
// generator's position, how the network started, the epoch count, the last
// measurement, the SSE history, and the pattern file it was trained on (its
// name, full path, shape and a checksum of its values). Numbers are written in
// the shortest decimal form that reads back to the same double, so a network
// read back is the network saved, bit for bit. The last line is a checksum of
// every byte before it: a file changed by hand or damaged on the way is
// refused, never half read. README.md describes the format line by line.
//
// Reading and writing change nothing in the program's state: a file is read
// whole into a SavedNetwork, and only TakeUpSavedNetwork puts it in place.

#include "NetworkState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The first line of every saved network is the header and the format version.
inline constexpr std::string_view NetworkFileHeader = "Tolvane network";
inline constexpr int NetworkFileVersion = 1;

// The pattern file a network was trained on.
struct PatternFileRecord {
    std::string Name;   // without its folder, as PatternFileName
    std::string Path;   // where it was read from; empty when unknown
    std::int32_t NumOutputs = 0;
    std::int32_t NumInputs = 0;
    std::int32_t NumPatterns = 0;
    std::uint64_t Checksum = 0;   // PatternChecksum of its values
    bool operator==(const PatternFileRecord&) const = default;
};

// FNV-1a (64 bits) over the outputs, inputs and patterns as 8-byte
// little-endian integers, then the bits of every input value (pattern by
// pattern, input by input) and of every desired output, each as the 8 bytes
// of its IEEE double, little-endian. The hidden count of a pattern file is a
// suggestion only and takes no part.
std::uint64_t PatternChecksum(const TrainingSet& patterns);

// The record of the patterns in the state, read from patternPath.
PatternFileRecord PatternRecordOf(const NetworkState& state);

// The text of the saved network in the state.
std::string NetworkFileText(const NetworkState& state);

// Writes the network in the state to path atomically (AtomicFile.h); the
// reason, in words for the user, when it could not.
std::optional<std::string> SaveNetworkFile(const NetworkState& state, const std::string& path);

enum class NetworkFileProblem : std::uint8_t {
    CannotOpen,        // missing, unreadable or not a regular file
    NotANetworkFile,   // no header line of a saved network: another kind of file
    NewerVersion,      // saved in a format this version does not know
    Damaged,           // a line or value that is not what the format holds there, or a changed checksum
    EndsEarly,         // the file stops before its last line
    OutOfMemory,       // the network would not fit in memory
};

struct NetworkFileError {
    NetworkFileProblem Problem = NetworkFileProblem::CannotOpen;
    std::string Message;   // what is wrong and where, in words for the user
    int LineNumber = 0;    // the line it was found on; 0 for the file as a whole
};

// A network as read from its file: everything of the state but the patterns
// (its pattern arrays are empty and FreshStart is clear), and the record of
// the pattern file it goes with.
struct SavedNetwork {
    NetworkState Network;
    PatternFileRecord Patterns;
};

struct NetworkFileResult {
    std::optional<SavedNetwork> Saved;   // set when Error is empty
    std::optional<NetworkFileError> Error;
};

NetworkFileResult ReadNetworkText(std::string_view text);
NetworkFileResult ReadNetworkFile(const std::string& path);

// How a pattern file read for a saved network compares with the one it was
// trained on.
enum class PatternMatch { Same, OtherValues, OtherShape };
PatternMatch MatchPatterns(const PatternFileRecord& record, const TrainingSet& patterns);

// Puts the saved network in place over the patterns given (read from the
// file at patternPath), as the program's one network: the patterns replace
// those in memory, the network, its settings, seed, position and history
// replace the current ones, and FreshStart is cleared. Patterns that are not
// the ones it was trained on (accepted by the user: same shape, other values)
// start the epoch count again at 0, as the generalisation page does.
void TakeUpSavedNetwork(NetworkState& state, SavedNetwork saved, TrainingSet patterns,
                        const std::string& patternPath);

}   // namespace tolvane
