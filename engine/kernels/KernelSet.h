#pragma once
// The engine's kernel sets: its fast paths, compiled once for every x86-64
// level - x86-64-v4 (AVX-512), x86-64-v3 (AVX2) and the baseline x86-64
// (SSE2) - each into a namespace of its own, so one binary built for the
// plainest x86-64 still runs the widest vectors the processor offers. Every
// set gives the bits of the rules' own loops. The rules reach a set only
// through the choice in KernelDispatch.h.

#include "Faults.h"
#include "NetworkState.h"
#include "UnitRules.h"

#include <string_view>

namespace tolvane {

// The unit kinds of the hidden and output layers. The fast paths need one
// kind per layer; an empty hidden layer counts as IntDev (it has no lanes).
struct LayerKinds {
    UnitKind Hidden = UnitKind::None;
    UnitKind Output = UnitKind::None;
    bool Uniform() const { return Hidden != UnitKind::None && Output != UnitKind::None; }
};

// How far TrainInOrder took an epoch. The unit records then hold what the
// step by step path leaves in them.
struct EpochRun {
    MaybeFault Fault;   // met by the learning step of the pattern in slot Slot
    // Without a fault: the slot whose pattern must now be presented by the
    // rules' own loops (a value may have stopped being finite), or 0 when the
    // epoch is done.
    int Slot = 0;
};

// Every operation is for hidden and output layers of one unit kind each. The
// presentations return false when a value may have stopped being finite; the
// caller then presents the pattern again by the rules' own loops, which meet
// the fault where the rules meet it and leave what the rules leave (a
// presentation reads nothing it writes).
struct KernelSet {
    std::string_view Level;   // "x86-64-v4", "x86-64-v3" or "x86-64"
    int Width;                // doubles in one vector
    int OneBlockUnits;        // most units a layer may have on the one-block path

    // PresentPattern and TrainPattern for networks whose every layer has at
    // most OneBlockUnits units. TrainOneBlock returns false with nothing
    // changed; the caller then learns by the rules' own loops.
    bool (*PresentOneBlock)(NetworkState& state, int pattern, LayerKinds kinds);
    bool (*TrainOneBlock)(NetworkState& state, LayerKinds kinds);

    // PresentPattern a vector of receiving units at a time.
    bool (*PresentByRows)(NetworkState& state, int pattern, LayerKinds kinds);

    // The row path, whole weight rows at a time. A learning step that follows
    // patterns presented in file order also sums the next pattern's hidden net
    // inputs while it sweeps the input-to-hidden weights (TrainRowsSummingAhead);
    // PresentRows takes them when that pattern comes next and nothing they were
    // summed from has changed since.
    bool (*PresentRows)(NetworkState& state, int pattern, LayerKinds kinds);
    MaybeFault (*TrainRowsSummingAhead)(NetworkState& state, LayerKinds kinds);

    // An epoch's learning steps from slot `slot` of the pattern order on, the
    // pattern of that slot having been presented: each pattern is learned, the
    // next one's hidden net inputs are summed in the same sweep over the
    // input-to-hidden weights, and the next is presented from them. See EpochRun.
    EpochRun (*TrainInOrder)(NetworkState& state, LayerKinds kinds, int slot);

    // Measures patterns 1.. several at a time, up to but not including the
    // last, adding their scores into total in file order and leaving the units
    // untouched; stops early where a value may have stopped being finite.
    // Returns the first pattern not measured.
    int (*MeasureTogether)(NetworkState& state, LayerKinds kinds, rules::Score& total);

    // result[i] = e^x[i] for i = 0..count-1 through the vector exponential
    // (for tests; both rows aligned to 64 bytes, count a multiple of 8).
    void (*ExpOfRow)(const double* x, double* result, int count);
};

}   // namespace tolvane
