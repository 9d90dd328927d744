#pragma once
// Unit activation: the two activation functions and the activation of one
// unit by its unit type.

#include "Faults.h"
#include "NetworkState.h"

#include <numbers>
#include <string_view>

namespace tolvane {

// An activity, or the fault met on the way to it (Activity then 0).
struct Activation {
    double Activity = 0;
    MaybeFault Fault;
};

// 1 / (1 + e^(-x)) and e^(-pi * x * x), with the checks ActivateUnit makes:
// below about -709.78, e^(-x) leaves the double range, an overflow in
// "Logistic"; pi x^2 beyond it is an overflow in "Gaussian"; x itself not
// finite is an overflow (infinity) or an invalid operation (NaN) of either.
Activation Logistic(double x);
Activation Gaussian(double x);
inline double Pi() { return std::numbers::pi; }   // the same double as 4 * arctan(1)

// layer is "Out" or "Hid"; any other selector does nothing.
[[nodiscard]] MaybeFault ActivateUnit(NetworkState& state, std::string_view layer, int unit);

// ActivateUnit for one record; a fault names `layer` and unit n. A unit of no
// type keeps its activity.
MaybeFault ActivateRecord(UnitRecord& unit, FaultLayer layer, int n);

}   // namespace tolvane
