#pragma once
// After a learning step by rows met a value that may not be finite: the fault
// where the rules meet it, looking in the order in which they visit the units;
// nothing when every value is finite after all (the kernels' probes only say
// where to look).

#include "Faults.h"
#include "NetworkState.h"

namespace tolvane {

// The output units' steps: the weights into them, the hidden units'
// back-propagated sums over the changed weights, then their thresholds.
MaybeFault LocateOutputFault(const NetworkState& state);
// The hidden units' steps: the weights into them, then their thresholds.
MaybeFault LocateHiddenFault(const NetworkState& state);
// The first output or hidden unit whose error or gain is not finite.
MaybeFault FirstOutputGainFault(const NetworkState& state);
MaybeFault FirstHiddenGainFault(const NetworkState& state);

}   // namespace tolvane
