#pragma once
// An epoch of online learning by rows in one call (KernelSet::TrainInOrder).

#include "KernelSet.h"
#include "NetworkState.h"

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {

EpochRun TrainInOrder(NetworkState& state, LayerKinds kinds, int slot);

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
