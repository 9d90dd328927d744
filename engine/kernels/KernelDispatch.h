#pragma once
// The one place that chooses how a network is presented, taught and measured:
// the kernel set (once, by the processor) and the path a network takes (at
// every call, by its shape and unit kinds). The rules reach the kernels
// through this header alone.

#include "KernelSet.h"

#include <string_view>
#include <vector>

namespace tolvane {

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

// The kind shared by units 1..count, None when they differ or have none.
UnitKind LayerKind(const Layer& units, int count);
LayerKinds KindsOf(const NetworkState& state);

enum class Route {
    UnitByUnit,   // layers of mixed or missing unit kinds: the rules' own loops
    OneBlock,     // every layer fits one block of registers
    FewWeights,   // a handful of weights: presented by rows, taught by the rules' own loops
    Rows,         // whole weight rows at a time
};

struct PathChoice {
    Route Way = Route::UnitByUnit;
    LayerKinds Kinds;
    const KernelSet* Kernels = nullptr;
};

PathChoice ChoosePath(const NetworkState& state);

}   // namespace tolvane
