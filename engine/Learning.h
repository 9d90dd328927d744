#pragma once
// The learning rules, for the pattern last presented.

#include "Faults.h"
#include "NetworkState.h"

namespace tolvane {

[[nodiscard]] MaybeFault TrainPattern(NetworkState& state);
[[nodiscard]] MaybeFault TrainOutputUnit(NetworkState& state, int unit);
void ClearHiddenErrors(NetworkState& state);
[[nodiscard]] MaybeFault BackpropagateErrors(NetworkState& state);
[[nodiscard]] MaybeFault TrainHiddenUnit(NetworkState& state, int unit);

// For the engine's own loops, which made the checks once for many calls.
MaybeFault TrainPatternUnchecked(NetworkState& state);

// TrainPattern by the rules' own loops, unit by unit: the form every faster
// path gives the bits of.
MaybeFault TrainPatternUnitByUnit(NetworkState& state);

}   // namespace tolvane
