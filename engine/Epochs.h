#pragma once
// Whole epochs: an epoch of online learning and the measurements over every
// pattern.

#include "Faults.h"
#include "NetworkState.h"

namespace tolvane {

// One epoch of online learning: SetPatternOrder, then every pattern in that
// order presented and learned at once.
[[nodiscard]] MaybeFault TrainEpoch(NetworkState& state);

// Presents every pattern in file order with the weights as they stand and
// sets HitCount and TotalSSE.
[[nodiscard]] MaybeFault MeasureNetwork(NetworkState& state);

// MeasureNetwork that also keeps every pattern's responses: OutputResponses(p, k)
// and HiddenResponses(p, j) get the activities each pattern gives. Both arrays
// are first re-created for NumPatterns and the layers' sizes when they have
// another shape.
[[nodiscard]] MaybeFault MeasureResponses(NetworkState& state);

}   // namespace tolvane
