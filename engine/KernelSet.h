#pragma once
// The engine's kernel sets and the one place that chooses how a network is
// presented, taught and measured.
//
// The fast paths (RowPaths.cpp, OneBlockNetworks.cpp) are compiled once for
// every x86-64 level - x86-64-v4 (AVX-512), x86-64-v3 (AVX2) and the baseline
// x86-64 (SSE2) - each into a namespace of its own, so one binary built for
// the plainest x86-64 still runs the widest vectors the processor offers. The
// widest set the processor can run is chosen on first use; every set gives the
// same bits. Engine-private: nothing outside engine/ includes this header
// except tests and the speed benchmark, which may force a level.

#include "EngineInternals.h"

#include <string_view>
#include <vector>

namespace tolvane {

struct KernelSet {
    std::string_view Level;   // "x86-64-v4", "x86-64-v3" or "x86-64"
    int Width;                // doubles in one vector
    int OneBlockUnits;        // most units a layer may have on the one-block path

    // PresentPattern and TrainPattern for networks whose every layer has at
    // most OneBlockUnits units and whose hidden and output layers have one
    // unit kind each.
    // Both return false, with nothing changed, when a value may have stopped
    // being finite; the caller then redoes the step by the general procedures.
    bool (*PresentOneBlock)(NetworkState& state, int pattern, LayerKinds kinds);
    bool (*TrainOneBlock)(NetworkState& state, LayerKinds kinds);

    // PresentPattern a vector of receiving units at a time (any unit kinds;
    // a layer whose kind is None in `kinds` goes unit by unit).
    MaybeFault (*PresentByRows)(NetworkState& state, int pattern, LayerKinds kinds);

    // TrainPattern whole weight rows at a time, for layers of one kind each.
    // With next > 0 the sweep over the input-to-hidden weights also sums that
    // pattern's hidden net inputs from the new weights; PresentFromSummedInputs
    // then presents it.
    MaybeFault (*TrainByRows)(NetworkState& state, LayerKinds kinds, int next);
    MaybeFault (*PresentFromSummedInputs)(NetworkState& state, int next, LayerKinds kinds);

    // Measures patterns 1.. several at a time, up to but not including the
    // last, adding into hits and sse in file order and leaving the units
    // untouched; stops early where a value may have stopped being finite.
    // Returns the first pattern not measured.
    int (*MeasureTogether)(NetworkState& state, LayerKinds kinds, int& hits, double& sse);

    // result[i] = e^x[i] for i = 0..count-1 through the vector exponential
    // (for tests; both rows aligned to 64 bytes, count a multiple of 8).
    void (*ExpOfRow)(const double* x, double* result, int count);
};

// The x86-64 levels beyond the baseline that a processor, with its operating
// system, can run. Tests hand in processors other than this one to see what
// would be chosen there.
struct ProcessorLevels {
    bool X86_64_V3 = false;   // AVX2 and the rest of x86-64-v3
    bool X86_64_V4 = false;   // AVX-512 (F, BW, CD, DQ, VL)
};

ProcessorLevels ThisProcessor();

// The set in use: the one forced last, else StartingKernels of what
// TOLVANE_KERNELS names in the environment on this processor.
const KernelSet& ActiveKernels();

// Every set the processor can run, widest first (this processor's without one).
std::vector<const KernelSet*> RunnableKernelSets(const ProcessorLevels& processor);
std::vector<const KernelSet*> RunnableKernelSets();

// The set of the named level ("x86-64-v4", "x86-64-v3", "x86-64"), or null
// when there is no such set or the processor cannot run it: a set forced on a
// processor without its instructions would end the program on its first use.
const KernelSet* KernelSetToForce(std::string_view level, const ProcessorLevels& processor);

// The set used from start-up: the one forced names when the processor can
// run it (forced may be null), else the widest the processor can run.
const KernelSet& StartingKernels(const char* forced, const ProcessorLevels& processor);

// For tests and benchmarks: use the set of the named level from now on.
// Returns false, changing nothing, when KernelSetToForce refuses it for this
// processor.
bool ForceKernelLevel(std::string_view level);

// For benchmarks: from now on choose as a processor whose widest level is the
// named one would (that set, or a narrower one where it runs faster). Returns
// false, changing nothing, as ForceKernelLevel does.
bool LimitKernelLevel(std::string_view level);

// ---------------------------------------------------------------- the choice of path

enum class Route {
    UnitByUnit,   // layers of mixed or missing unit kinds: the rules' own loops
    OneBlock,     // every layer fits one block of registers
    Small,        // a handful of weights: presented by rows, taught unit by unit
    Rows,         // whole weight rows at a time
};

struct FastPath {
    Route Way = Route::UnitByUnit;
    LayerKinds Kinds;
    const KernelSet* Kernels = nullptr;
};

FastPath ChooseFastPath(const NetworkState& state);

}   // namespace tolvane
