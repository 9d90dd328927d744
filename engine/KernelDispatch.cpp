// The choice of kernel set (once, by the processor) and of the path a network
// takes through the engine (at every call, by its shape and unit kinds).

#include "KernelSet.h"

#include <cstdlib>

namespace tolvane {

// Defined in RowPaths.cpp, once for each level it is compiled for.
extern const KernelSet KernelSet_x86_64_v4;
extern const KernelSet KernelSet_x86_64_v3;
extern const KernelSet KernelSet_x86_64;

namespace {

struct Candidate {
    const KernelSet* Kernels;
    bool (*Runnable)();
};

// Widest first. The levels are those the compiler's -march names use, so the
// check covers every instruction a level's code may contain (BMI2, F16C, MOVBE
// and the rest), and the operating system's support for the wide registers.
const Candidate Candidates[] = {
    {&KernelSet_x86_64_v4, [] { return __builtin_cpu_supports("x86-64-v4") != 0; }},
    {&KernelSet_x86_64_v3, [] { return __builtin_cpu_supports("x86-64-v3") != 0; }},
    {&KernelSet_x86_64, [] { return true; }},
};

const KernelSet* Named(std::string_view level)
{
    for (const Candidate& candidate : Candidates)
        if (candidate.Kernels->Level == level) return candidate.Runnable() ? candidate.Kernels : nullptr;
    return nullptr;
}

const KernelSet* ChosenAtStart()
{
    __builtin_cpu_init();
    if (const char* forced = std::getenv("TOLVANE_KERNELS"))
        if (const KernelSet* kernels = Named(forced)) return kernels;
    return RunnableKernelSets().front();
}

const KernelSet*& Active()
{
    static const KernelSet* active = ChosenAtStart();
    return active;
}

// A level named by TOLVANE_KERNELS or ForceKernelLevel is used for every path,
// so tests and the benchmark can run each level on its own.
bool& Forced()
{
    static bool forced = std::getenv("TOLVANE_KERNELS") != nullptr;
    return forced;
}

// Up to this many weights a network goes through the unit-by-unit loops.
constexpr int SmallNetworkWeights = 24;

// Networks with a handful of weights spend more on setting up vectors than on
// arithmetic; they learn through the rules' own loops instead (same bits).
bool IsSmall(const NetworkState& state)
{
    const int weights = (state.NumInputs + 1) * state.NumHidden + (state.NumHidden + 1) * state.NumOutputs
        + (state.DirectConnections ? state.NumInputs * state.NumOutputs : 0);
    return weights <= SmallNetworkWeights;
}

bool FitsOneBlock(const NetworkState& state, int units)
{
    return state.NumInputs <= units && state.NumHidden <= units && state.NumOutputs <= units;
}

// The one-block path runs fastest in the narrowest vectors that hold its
// layers: a 2-2-1 network in 512-bit registers pays for six empty lanes on
// every operation. Every set gives the same bits, so the choice is speed only.
const KernelSet* NarrowestHoldingOneBlock(const NetworkState& state)
{
    static const std::vector<const KernelSet*> runnable = RunnableKernelSets();
    for (auto set = runnable.rbegin(); set != runnable.rend(); ++set)
        if (FitsOneBlock(state, (*set)->OneBlockUnits)) return *set;
    return nullptr;
}

}   // namespace

const KernelSet& ActiveKernels() { return *Active(); }

std::vector<const KernelSet*> RunnableKernelSets()
{
    __builtin_cpu_init();
    std::vector<const KernelSet*> sets;
    for (const Candidate& candidate : Candidates)
        if (candidate.Runnable()) sets.push_back(candidate.Kernels);
    return sets;
}

bool ForceKernelLevel(std::string_view level)
{
    const KernelSet* kernels = Named(level);
    if (kernels == nullptr) return false;
    Active() = kernels;
    Forced() = true;
    return true;
}

FastPath ChooseFastPath(const NetworkState& state)
{
    FastPath path;
    path.Kernels = &ActiveKernels();
    path.Kinds = KindsOf(state);
    if (!path.Kinds.Uniform())
        path.Way = Route::UnitByUnit;
    else if (FitsOneBlock(state, path.Kernels->OneBlockUnits)) {
        path.Way = Route::OneBlock;
        if (!Forced()) path.Kernels = NarrowestHoldingOneBlock(state);
    }
    else if (IsSmall(state))
        path.Way = Route::Small;
    else
        path.Way = Route::Rows;
    return path;
}

}   // namespace tolvane
