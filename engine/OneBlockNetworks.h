#pragma once
// Networks of one vector per layer: when no layer has more units than a vector
// holds, every layer's net inputs, activities, errors and gains fit in
// one register, and a presentation or a learning step is a few dozen vector
// operations. The loops of the general paths (rows of blocks, working rows,
// checks unit by unit) would cost more than the arithmetic, and in networks
// this small the step waits mostly on its chain of dependent operations, so
// these networks go through the straight code here.
//
// Both operations perform the rules' operations lane by lane, one lane per
// receiving unit, in the rules' order. Finiteness is collected in one probe;
// should it fail, nothing has been left changed and the caller does the step
// again by the general procedures, which meet the fault exactly where the
// rules meet it and leave what the rules leave.

#include "EngineInternals.h"
#include "NetworkState.h"
#include "UnitBlocks.h"

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {

// PresentPattern for a network whose every layer fits one vector and whose
// hidden and output layers each have one unit kind. Returns false, with no
// unit changed, when a value may have stopped being finite.
bool PresentOneBlock(NetworkState& state, int pattern, LayerKinds kinds);

// TrainPattern likewise. Returns false, with every weight and unit as it was,
// when a value may have stopped being finite.
bool TrainOneBlock(NetworkState& state, LayerKinds kinds);

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
