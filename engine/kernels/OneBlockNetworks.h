#pragma once
// Networks of one block per layer: when no layer has more units than a vector
// holds (or, with AVX2, two vectors: the eight units a block of a row holds),
// every layer's net inputs, activities, errors and gains stay in registers,
// and a presentation or a learning step is a few dozen vector operations. The loops of the general paths (rows of blocks, working rows,
// checks unit by unit) would cost more than the arithmetic, and in networks
// this small the step waits mostly on its chain of dependent operations, so
// these networks go through the straight code here.
//
// Both operations perform the rules' operations lane by lane, one lane per
// receiving unit, in the rules' order. Finiteness is collected in one probe;
// should it fail, nothing has been left changed and the caller does the step
// again by the general procedures, which meet the fault exactly where the
// rules meet it and leave what the rules leave.

#include "KernelSet.h"
#include "NetworkState.h"
#include "Vectors.h"

namespace tolvane {
inline namespace TOLVANE_KERNEL_LEVEL {

// Vectors one layer may span on this path. With AVX2 a layer of up to eight
// units takes two, which keeps networks such as the 8-3-8 encoder off the row
// paths, whose working rows and loops cost more than their arithmetic. With
// AVX-512 one vector already holds eight; SSE2 keeps to one vector of two.
inline constexpr int OneBlockVectors = kernels::Width == 4 ? 2 : 1;
inline constexpr int OneBlockUnits = OneBlockVectors * kernels::Width;

// PresentPattern for a network whose every layer has at most OneBlockUnits
// units and whose
// hidden and output layers each have one unit kind. Returns false, with no
// unit changed, when a value may have stopped being finite.
bool PresentOneBlock(NetworkState& state, int pattern, LayerKinds kinds);

// TrainPattern likewise. Returns false, with every weight and unit as it was,
// when a value may have stopped being finite.
bool TrainOneBlock(NetworkState& state, LayerKinds kinds);

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane
