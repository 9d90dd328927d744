#pragma once
// The network state: everything about the current problem and network.
//
// How data flows: the pattern-file reader fills the sizes and pattern arrays;
// the setup page and the training run fill the settings, dimension the layers
// and weights and train them through the procedures of PublicStuff.h; every
// other page reads the record. One record exists per process, created by main
// and passed by reference to whoever needs it; tests create their own.
//
// Arrays keep index 0 in every position and never use it, so units, patterns
// and history rows count from 1 as in the rules.

#include "Array2D.h"
#include "RandomGenerator.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// Every size is counted by 16-bit loops elsewhere in the program.
inline constexpr int MaxSize = 32767;

// A number no training set of this process has had before.
inline std::uint64_t NewGeneration()
{
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
inline constexpr int SSEHistoryRows = 2000;

// Unit-type keys. A unit whose type is None (empty, as before the first run)
// is left unchanged by activation and learning.
enum class UnitKind : std::uint8_t { None, IntDev, Value };

std::string_view UnitTypeKey(UnitKind kind);      // "", "IntDev" or "Value"
UnitKind UnitKindFromKey(std::string_view key);   // None for any other key

struct UnitRecord {
    UnitKind UnitType = UnitKind::None;
    double NetInput = 0;    // weighted sum of the sending activities, without the threshold
    double Threshold = 0;   // bias of an IntDev unit, mean mu of a Value unit
    double Activity = 0;
    double Target = 0;   // output units: desired output of the pattern last presented
    double ErrorTerm =
        0;   // outputs: t - a, or a Value unit's delta after learning; hidden: back-propagated sum
    bool operator==(const UnitRecord&) const = default;
};

// Units 1..n of one layer; element 0 exists and is never used. Its units are
// read and written in place; its size changes only when it is re-created
// whole, and every re-creation takes a new lineage as an array's does
// (Array2D.h), so the engine's shape check sees it.
class Layer {
public:
    using value_type = UnitRecord;
    using iterator = std::vector<UnitRecord>::iterator;
    using const_iterator = std::vector<UnitRecord>::const_iterator;

    Layer() { NewLineage(); }
    explicit Layer(std::size_t count) : units_(count) { NewLineage(); }
    Layer(const Layer& other) : units_(other.units_) { NewLineage(); }
    Layer(Layer&& other) noexcept : units_(std::move(other.units_)) { NewLineage(); }
    Layer& operator=(const Layer& other)
    {
        units_ = other.units_;
        NewLineage();
        return *this;
    }
    Layer& operator=(Layer&& other) noexcept
    {
        units_ = std::move(other.units_);
        NewLineage();
        return *this;
    }
    ~Layer() = default;

    // count records, each a copy of unit.
    void assign(std::size_t count, const UnitRecord& unit)
    {
        units_.assign(count, unit);
        NewLineage();
    }

    std::size_t size() const { return units_.size(); }
    UnitRecord* data() { return units_.data(); }
    const UnitRecord* data() const { return units_.data(); }
    UnitRecord& operator[](std::size_t n) { return units_[n]; }
    const UnitRecord& operator[](std::size_t n) const { return units_[n]; }
    iterator begin() { return units_.begin(); }
    iterator end() { return units_.end(); }
    const_iterator begin() const { return units_.begin(); }
    const_iterator end() const { return units_.end(); }

    bool operator==(const Layer&) const = default;

private:
    std::vector<UnitRecord> units_;
};

// How the network in place started: its seed and the ranges its starting
// weights and thresholds were drawn from, so that the very same starting
// values can be drawn again after the settings have changed.
struct StartingDraw {
    bool Drawn = false;   // false until a network has been started
    Seed RunSeed = 0;
    double MinStartWeight = 0;
    double MaxStartWeight = 0.1;
    std::string WeightSign = "Both";
    double MinStartBias = 0;
    double MaxStartBias = 0;
    std::string BiasSign = "Both";
    RandomPosition AfterDraw;   // the generator once every starting value was drawn
    bool operator==(const StartingDraw&) const = default;
};

struct SSEHistoryRow {
    double Epoch = 0;
    double SSE = 0;
};

// Rows the engine reuses between calls so that no training step allocates:
// each is an Array2D with the single row 0, laid out for the vector loops.
// Not part of the network: nothing outside the engine reads them.
struct EngineWorkspace {
    Array2D<double> HiddenNet;
    Array2D<double> HiddenActivity;
    Array2D<double> HiddenGain;
    Array2D<double> HiddenError;
    Array2D<double> OutputNet;
    Array2D<double> OutputError;
    Array2D<double> OutputGain;
    Array2D<double> OutputActivity;
    Array2D<double> HiddenThreshold;
    Array2D<double> OutputThreshold;
    Array2D<double> NextHiddenNet;
    // A learning step that follows patterns presented in file order also sums
    // the next pattern's hidden net inputs into NextHiddenNet while it sweeps
    // the input-to-hidden weights; PresentPattern takes them when that pattern
    // comes next and nothing they were summed from has changed since.
    struct SummedAhead {
        int Pattern = 0;   // 0: NextHiddenNet holds nothing usable
        ContentStamp Weights;
        ContentStamp Patterns;
    } Ahead;
    int LastPresented = 0;      // the pattern last presented by rows
    bool InFileOrder = false;   // and it followed the one before in file order
    // What the last full shape check that passed saw (ShapeCheck.h):
    // the sizes, the direct connections and the last lineage taken.
    struct CheckedShapes {
        std::int32_t Outputs = -1;   // none can be negative: the first check is a full one
        std::int32_t Hidden = -1;
        std::int32_t Inputs = -1;
        std::int32_t Patterns = -1;
        bool Direct = false;
        std::uint64_t Lineages = 0;
    } Checked;
    Array2D<double> MeasureHiddenNet;   // one row per pattern measured together
    Array2D<double> MeasureHiddenActivity;
    Array2D<double> MeasureOutputNet;
    Array2D<double> MeasureOutputActivity;
    Array2D<double> EpochHidden;   // the units' fields while an epoch learns by rows, a row each
    Array2D<double> EpochOutput;
    Array2D<double> EpochOutputWeights;   // the hidden-to-output weights turned: (output, hidden)
};

// The training set one pattern file defines: its sizes and pattern arrays. The
// reader builds one whole, aside, and the state takes it over in one
// assignment (TrainingSetOf(state) = std::move(set)). NumHidden and
// HiddenResponses belong to the network too, but the reader sets them with
// the rest. NetworkState holds the training set as its base, so every field
// keeps its name there.
struct TrainingSet {
    // Tells this training set from every other the process has read: a new
    // set gets a new number, a copy keeps it.
    std::uint64_t ProblemGeneration = NewGeneration();

    // Sizes
    std::int32_t NumOutputs = 0;
    std::int32_t NumHidden = 0;
    std::int32_t NumInputs = 0;
    std::int32_t NumPatterns = 0;
    std::int32_t NumTargets = 0;

    // Patterns: (pattern, unit)
    Array2D<double> InputPatterns;
    Array2D<double> DesiredOutputs;
    Array2D<double> OutputResponses;
    Array2D<double> HiddenResponses;
    std::vector<std::int16_t> PatternOrder = std::vector<std::int16_t>(1, 0);
};

struct NetworkState : TrainingSet {
    // Layers
    Layer InputUnits = Layer(1);
    Layer HiddenUnits = Layer(1);
    Layer OutputUnits = Layer(1);

    // Weights: (sending unit, receiving unit)
    Array2D<double> InputHiddenWeights;
    Array2D<double> HiddenOutputWeights;
    Array2D<double> InputOutputWeights;

    // Settings
    std::string NetworkType = "IntDev";
    double LearningRate = 0.5;
    double MinStartWeight = 0;
    double MaxStartWeight = 0.1;
    std::string WeightSign = "Both";
    double MinStartBias = 0;
    double MaxStartBias = 0;
    std::string BiasSign = "Both";
    bool RandomizeOrder = true;
    bool FreezeThresholds = false;
    bool DirectConnections = false;
    bool StopAtMaxEpochs = true;
    bool StopOnAllHits = true;
    std::int32_t MaxEpochs = 0;
    std::int32_t PrintInterval = 0;
    double HitCriterion = 0;

    // Run state
    std::int32_t EpochCount = 0;
    std::int16_t HitCount = 0;
    double TotalSSE = 0;
    bool FreshStart = false;
    bool KeepHiddenCount = false;
    bool NewFileMismatch = false;
    std::string PatternFileName;
    std::string PatternFilePath;   // where the patterns in memory were read from; empty when unknown
    std::string ResultsFileName;

    // Total SSE by epoch; rows 1..SSEHistoryCount are in use, row 1 is epoch 0.
    std::array<SSEHistoryRow, SSEHistoryRows + 1> SSEHistory{};
    std::int16_t SSEHistoryCount = 0;

    // Tells this network from the ones the state held before: counts up
    // whenever its layers or weights are re-created, drawn or trained
    // (MarkNetworkChanged). A plain count of this state's own, as every
    // learning step adds one.
    std::uint64_t NetworkGeneration = 0;

    // The network's seed and where its sequence stands, and how it started.
    RandomGenerator Random;
    StartingDraw Start;
    EngineWorkspace Workspace;
};

inline TrainingSet& TrainingSetOf(NetworkState& state) { return state; }
inline const TrainingSet& TrainingSetOf(const NetworkState& state) { return state; }

// Which problem and which network the state holds. A page that shows what one
// network does with one problem notes this when it opens: once either has
// changed, what it would read belongs to another network or problem (other
// sizes, other weights) and it must not act on it.
struct StateGeneration {
    std::uint64_t Problem = 0;
    std::uint64_t Network = 0;
    bool operator==(const StateGeneration&) const = default;
};

inline StateGeneration GenerationOf(const NetworkState& state)
{
    return {state.ProblemGeneration, state.NetworkGeneration};
}

// Whatever re-creates, draws or trains the layers and weights calls this: the
// engine's procedures and the dimensioning below do.
inline void MarkNetworkChanged(NetworkState& state) { ++state.NetworkGeneration; }

// Dimensioning: each re-creates its arrays from the sizes in the state and
// discards their previous contents. They check nothing: sizes that come from
// the user go through TryDimensionLayers, TryDimensionHiddenLayer and
// TryDimensionDirectConnections (MemoryBudget.h), which refuse arrays that would
// not fit in memory and keep the state whole when they fail.
void DimensionLayers(NetworkState& state);        // all three layers, input-hidden and hidden-output weights
void DimensionHiddenLayer(NetworkState& state);   // hidden layer, its weights and HiddenResponses
void DimensionDirectConnections(NetworkState& state);
void DimensionLayer(Layer& layer, int units);

}   // namespace tolvane
