#pragma once
// How much memory a problem or a network takes, how much the process may
// still use, and dimensioning that refuses what would not fit.
//
// Linux overcommits: a huge allocation may succeed and the process be killed
// later when the pages are touched. So every array the state is about to get
// is costed first and refused up front when it needs more than is available;
// an allocation that fails all the same is caught. Either way the state keeps
// what it had.

#include "NetworkState.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace tolvane {

// Bytes held by an Array2D dimensioned to (lastRow, lastColumn), padding and
// index 0 included.
std::uint64_t Array2DBytes(int lastRow, int lastColumn);

// The arrays a pattern file creates: InputPatterns, DesiredOutputs,
// OutputResponses, HiddenResponses (responseHidden columns) and PatternOrder.
struct ProblemSizes {
    std::int32_t NumOutputs = 0;
    std::int32_t ResponseHidden = 0;
    std::int32_t NumInputs = 0;
    std::int32_t NumPatterns = 0;
};
std::uint64_t ProblemBytes(const ProblemSizes& sizes);

// The arrays of a network: its three layers, its weights (direct connections
// only when asked for) and what the engine works in for it: its working rows
// and the turned copy of the hidden-to-output weights an epoch keeps.
struct NetworkSizes {
    std::int32_t NumInputs = 0;
    std::int32_t NumHidden = 0;
    std::int32_t NumOutputs = 0;
    bool DirectConnections = false;
};
std::uint64_t NetworkBytes(const NetworkSizes& sizes);

// The hidden layer alone as the settings check re-creates it: HiddenUnits,
// InputHiddenWeights, HiddenOutputWeights and HiddenResponses for numHidden
// units and the problem in the state.
std::uint64_t HiddenLayerBytes(const NetworkState& state, std::int32_t numHidden);

// Bytes this process may still allocate and touch: what the system and its
// control groups leave (SystemMemoryLeft of "/"), lowered by the process's
// address-space and data limits (RLIMIT_AS, RLIMIT_DATA).
std::uint64_t AvailableMemory();

// Bytes the system and this process's control groups leave available, read
// from the files under root laid out as they lie under "/" (tests hand it a
// folder of their own):
// - proc/meminfo: MemAvailable (without it, the free physical pages);
// - proc/self/cgroup: the process's group, "0::/path" in the unified (v2)
//   hierarchy and "N:...memory...:/path" in the memory hierarchy (v1);
// - v2, in sys/fs/cgroup (sys/fs/cgroup/unified beside v1): memory.max ("max"
//   for none) less memory.current;
// - v1, in sys/fs/cgroup/memory: memory.limit_in_bytes (a huge number for
//   none) less memory.usage_in_bytes.
// A limit set on a group above the process's holds for it too, so every group
// from the process's up to the hierarchy's root counts, the tightest winning.
// Usage counts the page cache, which the kernel gives back under pressure, so
// the group's inactive file pages (memory.stat) are not counted as used. A
// group whose folder is missing (a container whose own group is mounted as
// the root) counts as the root.
std::uint64_t SystemMemoryLeft(const std::filesystem::path& root);

// A byte count for messages, in the largest unit that keeps it at least 1:
// "512 bytes", "1.5 KB", "8.0 GB" (units of 1,024).
std::string MemoryText(std::uint64_t bytes);

enum class DimensionStatus : std::uint8_t {
    Done,          // the arrays were re-created
    TooLarge,      // they would need more memory than is available; nothing changed
    OutOfMemory,   // an allocation failed all the same; nothing changed
};

struct DimensionOutcome {
    DimensionStatus Status = DimensionStatus::Done;
    std::uint64_t BytesNeeded = 0;      // what the new arrays take
    std::uint64_t BytesAvailable = 0;   // what the process could still use when asked
    bool operator==(const DimensionOutcome&) const = default;
};

// "Building this network needs 8.0 GB of memory, but only 1.2 GB is
// available." for TooLarge and OutOfMemory; empty for Done. what names the
// thing being built, e.g. "this network".
std::string MemoryMessage(const DimensionOutcome& outcome, const std::string& what);

// The dimensioning of the state, each re-creating its arrays with every
// element zero. On TooLarge or OutOfMemory the state is exactly as before.
// bytesAvailable is measured when not given; tests give it to reach the
// out-of-memory path under a memory limit.

// InputUnits, HiddenUnits, OutputUnits, InputHiddenWeights and
// HiddenOutputWeights from the sizes in the state (the setup page of a fresh
// problem).
DimensionOutcome TryDimensionLayers(NetworkState& state, std::uint64_t bytesAvailable = AvailableMemory());

// Sets NumHidden to numHidden and re-creates HiddenUnits, InputHiddenWeights,
// HiddenOutputWeights and HiddenResponses for it (the settings check of a
// fresh start). NumHidden changes only on Done.
DimensionOutcome TryDimensionHiddenLayer(NetworkState& state, std::int32_t numHidden,
                                         std::uint64_t bytesAvailable = AvailableMemory());

// InputOutputWeights from NumInputs and NumOutputs (the start button when
// direct connections are chosen).
DimensionOutcome TryDimensionDirectConnections(NetworkState& state,
                                               std::uint64_t bytesAvailable = AvailableMemory());

}   // namespace tolvane
