// The choice of kernel set (once, by the processor) and of the path a network
// takes through the engine (at every call, by its shape and unit kinds).

#include "KernelDispatch.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tolvane {

// Defined in RowPaths.cpp, once for each level it is compiled for.
extern const KernelSet KernelSet_x86_64_v4;
extern const KernelSet KernelSet_x86_64_v3;
extern const KernelSet KernelSet_x86_64;

namespace {

struct Candidate {
    const KernelSet* Kernels;
    bool (*Runnable)(const ProcessorLevels&);
};

// Widest first.
const Candidate Candidates[] = {
    {&KernelSet_x86_64_v4, [](const ProcessorLevels& processor) { return processor.X86_64_V4; }},
    {&KernelSet_x86_64_v3, [](const ProcessorLevels& processor) { return processor.X86_64_V3; }},
    {&KernelSet_x86_64, [](const ProcessorLevels&) { return true; }},
};

const KernelSet* Named(std::string_view level) { return KernelSetToForce(level, ThisProcessor()); }

// The most units a layer may have on the one-block path of any set.
constexpr int MostOneBlockUnits = 8;

// Everything the choice of path needs besides the network, worked out once
// whenever the set in use changes: a 2-2-1 network is presented millions of
// times a second, and the choice is made at every presentation.
struct Dispatch {
    const KernelSet* Kernels = nullptr;   // the set in use
    int OneBlockUnits = 0;                // its one-block limit, at most MostOneBlockUnits
    // The set the one-block path takes for a network whose widest layer has
    // n units, for n up to Kernels->OneBlockUnits.
    std::array<const KernelSet*, MostOneBlockUnits + 1> OneBlockFor{};
};

// The one-block path runs fastest in the narrowest vectors that hold its
// layers: a 2-2-1 network in 512-bit registers pays for six empty lanes on
// every operation. Every set gives the same bits, so the choice is speed only.
// A forced set is used for everything, so tests and the benchmark can run
// each level on its own; otherwise the narrower sets are never wider than the
// set in use, so that a level named by LimitKernelLevel behaves as a processor
// whose widest level it is.
Dispatch DispatchFor(const KernelSet* kernels, bool forced)
{
    Dispatch dispatch;
    dispatch.Kernels = kernels;
    dispatch.OneBlockUnits = std::min(kernels->OneBlockUnits, MostOneBlockUnits);
    const std::vector<const KernelSet*> runnable = RunnableKernelSets();
    for (int units = 0; units <= dispatch.OneBlockUnits; ++units) {
        dispatch.OneBlockFor[units] = kernels;
        if (forced) continue;
        for (auto set = runnable.rbegin(); set != runnable.rend(); ++set)
            if ((*set)->Width <= kernels->Width && units <= (*set)->OneBlockUnits) {
                dispatch.OneBlockFor[units] = *set;
                break;
            }
    }
    return dispatch;
}

// The set TOLVANE_KERNELS names in the environment (forced, for tests and
// benchmarks), else the widest the processor can run.
Dispatch ChosenAtStart()
{
    const ProcessorLevels processor = ThisProcessor();
    const char* forced = std::getenv("TOLVANE_KERNELS");
    const KernelSet& kernels = StartingKernels(forced, processor);
    return DispatchFor(&kernels, forced != nullptr && kernels.Level == forced);
}

[[gnu::always_inline]] inline Dispatch& Current()
{
    static Dispatch current = ChosenAtStart();
    return current;
}

// Up to this many weights a network learns through the unit-by-unit loops.
constexpr int FewWeights = 24;

// Networks with a handful of weights spend more on setting up vectors than on
// arithmetic; they learn through the rules' own loops instead (same bits).
bool HasFewWeights(const NetworkState& state)
{
    const int weights = (state.NumInputs + 1) * state.NumHidden + (state.NumHidden + 1) * state.NumOutputs
        + (state.DirectConnections ? state.NumInputs * state.NumOutputs : 0);
    return weights <= FewWeights;
}

bool UseLevel(std::string_view level, bool forced)
{
    const KernelSet* kernels = Named(level);
    if (kernels == nullptr) return false;
    Current() = DispatchFor(kernels, forced);
    return true;
}

}   // namespace

const KernelSet& ActiveKernels() { return *Current().Kernels; }

ProcessorLevels ThisProcessor()
{
    // The levels are those the compiler's -march names use, so the check
    // covers every instruction a level's code may contain (BMI2, F16C, MOVBE
    // and the rest), and the operating system's support for the wide registers.
    __builtin_cpu_init();
    return {__builtin_cpu_supports("x86-64-v3") != 0, __builtin_cpu_supports("x86-64-v4") != 0};
}

std::vector<const KernelSet*> RunnableKernelSets(const ProcessorLevels& processor)
{
    std::vector<const KernelSet*> sets;
    for (const Candidate& candidate : Candidates)
        if (candidate.Runnable(processor)) sets.push_back(candidate.Kernels);
    return sets;
}

std::vector<const KernelSet*> RunnableKernelSets() { return RunnableKernelSets(ThisProcessor()); }

const KernelSet* KernelSetToForce(std::string_view level, const ProcessorLevels& processor)
{
    for (const Candidate& candidate : Candidates)
        if (candidate.Kernels->Level == level)
            return candidate.Runnable(processor) ? candidate.Kernels : nullptr;
    return nullptr;
}

const KernelSet& StartingKernels(const char* forced, const ProcessorLevels& processor)
{
    if (forced != nullptr)
        if (const KernelSet* kernels = KernelSetToForce(forced, processor)) return *kernels;
    return *RunnableKernelSets(processor).front();
}

bool ForceKernelLevel(std::string_view level) { return UseLevel(level, true); }

bool LimitKernelLevel(std::string_view level) { return UseLevel(level, false); }

// The unit kinds the path is chosen by (defined here so that the choice takes
// them inline).
UnitKind LayerKind(const Layer& units, int count)
{
    if (count <= 0) return UnitKind::None;
    const UnitRecord* unit = units.data();
    const UnitKind kind = unit[1].UnitType;
    const auto differs = [kind](const UnitRecord& record) {
        return static_cast<unsigned>(record.UnitType) ^ static_cast<unsigned>(kind);
    };
    // Asked at every presentation and learning step: four units a test.
    int n = 2;
    for (; n + 3 <= count; n += 4)
        if ((differs(unit[n]) | differs(unit[n + 1]) | differs(unit[n + 2]) | differs(unit[n + 3])) != 0)
            return UnitKind::None;
    for (; n <= count; ++n)
        if (differs(unit[n]) != 0) return UnitKind::None;
    return kind;
}

LayerKinds KindsOf(const NetworkState& state)
{
    return {state.NumHidden > 0 ? LayerKind(state.HiddenUnits, state.NumHidden) : UnitKind::IntDev,
            LayerKind(state.OutputUnits, state.NumOutputs)};
}

PathChoice ChoosePath(const NetworkState& state)
{
    const Dispatch& dispatch = Current();
    PathChoice path;
    path.Kernels = dispatch.Kernels;
    path.Kinds = KindsOf(state);
    const int widest = std::max({state.NumInputs, state.NumHidden, state.NumOutputs});
    if (!path.Kinds.Uniform())
        path.Way = Route::UnitByUnit;
    else if (widest <= dispatch.OneBlockUnits) {
        path.Way = Route::OneBlock;
        path.Kernels = dispatch.OneBlockFor[widest];
    } else if (HasFewWeights(state))
        path.Way = Route::FewWeights;
    else
        path.Way = Route::Rows;
    return path;
}

}   // namespace tolvane
