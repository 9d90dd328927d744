#pragma once
// Networks of one block per layer: when no layer has more units than a vector
// block holds, every layer's net inputs, activities, errors and gains fit in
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

#include "NetworkState.h"
#include "UnitBlocks.h"

namespace tolvane {

// Every layer (inputs, hidden, outputs) fits in one block.
inline bool IsOneBlock(const NetworkState& state)
{
    return state.NumInputs <= VectorWidth && state.NumHidden <= VectorWidth
        && state.NumOutputs <= VectorWidth;
}

// PresentPattern for such a network whose hidden and output layers each have
// one unit kind. Returns false, with no unit changed, when a value may have
// stopped being finite.
bool PresentOneBlock(NetworkState& state, int pattern, blocks::LayerKinds kinds);

// TrainPattern likewise. Returns false, with every weight and unit as it was,
// when a value may have stopped being finite.
bool TrainOneBlock(NetworkState& state, blocks::LayerKinds kinds);

}   // namespace tolvane
