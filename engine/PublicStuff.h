#pragma once
// The engine's procedures over the network state, one header per group:
// faults, activation, the forward pass and its scoring, the learning rules,
// starting weights and the pattern order, whole epochs and measurements, and
// the shape check.
//
// Sums are accumulated exactly in the order the rules give (sending units in
// increasing order, each net input starting from 0) and products are formed
// left to right, so a network trained twice from the same start and order is
// identical to the last bit, whatever the compiler's vector width.
//
// Floating-point overflow, division by zero and invalid operations are faults,
// never silent infinities: an operation that meets one stops at once (the units
// and weights updated so far keep their new values) and returns the fault.
//
// The state is shared by every page, so it may hold arrays of another problem
// or network than its sizes describe (patterns read since the layers were
// made). Every procedure that returns a fault first checks, once per call,
// that the arrays it indexes have the shapes the sizes give and that the
// pattern or unit asked for exists; when not it changes nothing and returns a
// fault of kind MismatchedSizes or IndexOutOfRange. The procedures that
// return no fault never reach past the arrays they are given.

#include "Activation.h"
#include "Epochs.h"
#include "Faults.h"
#include "ForwardPass.h"
#include "Learning.h"
#include "NetworkState.h"
#include "ShapeCheck.h"
#include "StartAndOrder.h"
