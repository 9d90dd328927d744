#pragma once
// The forward pass and its scoring.

#include "Faults.h"
#include "NetworkState.h"

namespace tolvane {

// Sets Activity of every unit, and Target and ErrorTerm of every output unit.
[[nodiscard]] MaybeFault PresentPattern(NetworkState& state, int pattern);
// The pattern last presented: the sum over the output units of ErrorTerm
// squared, and the count of those whose square is strictly below HitCriterion.
double PatternSSE(const NetworkState& state);
int PatternHits(const NetworkState& state);

// For the engine's own loops, which made the checks once for many calls.
MaybeFault PresentPatternUnchecked(NetworkState& state, int p);

// PresentPattern by the rules' own loops, unit by unit: the form every faster
// path gives the bits of, and the one that names a fault.
MaybeFault PresentPatternUnitByUnit(NetworkState& state, int p);

}   // namespace tolvane
