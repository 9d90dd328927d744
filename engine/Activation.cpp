/*
 * Computes unit activities and reports a non-finite value as a fault instead of storing a result.
 * ActivateUnit picks a record by layer and number for ActivateRecord, which checks the argument
 * and then calls the same helpers as the public Logistic and Gaussian.
 */
#include "Activation.h"

#include "ShapeCheck.h"
#include "UnitRules.h"

namespace tolvane {

namespace {

// The activation functions with the checks of ActivateUnit, for an argument
// already known to be finite; `layer` and `n` name the unit in a fault.
Activation LogisticOf(double x, FaultLayer layer, int n)
{
    const rules::Activated<double> a = rules::Logistic(x);
    // Check is tested rather than the activity, which can look fine after an overflow: at x =
    // -710, e^710 is infinite, yet 1 / (1 + e^710) comes out as 0.
    if (NotFinite(a.Check)) return {0, MakeFault(a.Check, "Logistic", layer, n)};
    return {a.Activity, {}};
}

Activation GaussianOf(double x, FaultLayer layer, int n)
{
    const rules::Activated<double> a = rules::Gaussian(x);
    if (NotFinite(a.Check)) return {0, MakeFault(a.Check, "Gaussian", layer, n)};
    return {a.Activity, {}};
}

}   // namespace

Activation Logistic(double x)
{
    if (NotFinite(x)) return {0, MakeFault(x, "Logistic", FaultLayer::None, 0)};
    return LogisticOf(x, FaultLayer::None, 0);
}

Activation Gaussian(double x)
{
    if (NotFinite(x)) return {0, MakeFault(x, "Gaussian", FaultLayer::None, 0)};
    return GaussianOf(x, FaultLayer::None, 0);
}

MaybeFault ActivateRecord(UnitRecord& unit, FaultLayer layer, int n)
{
    if (unit.UnitType == UnitKind::None) return {};
    // Any type other than None and IntDev takes the Gaussian path.
    const bool intDev = unit.UnitType == UnitKind::IntDev;
    const double x = intDev ? rules::IntDevArgument(unit.NetInput, unit.Threshold)
                            : rules::ValueArgument(unit.NetInput, unit.Threshold);
    if (NotFinite(x)) return MakeFault(x, "ActivateUnit", layer, n);
    const Activation a = intDev ? LogisticOf(x, layer, n) : GaussianOf(x, layer, n);
    // Returning before the store leaves the unit's previous activity in place on a fault.
    if (a.Fault) return a.Fault;
    unit.Activity = a.Activity;
    return {};
}

MaybeFault ActivateUnit(NetworkState& state, std::string_view layer, int unit)
{
    const bool output = layer == "Out";
    if (!output && layer != "Hid") return {};
    if (auto fault = ShapeFault(state, "ActivateUnit")) return fault;
    const FaultLayer named = output ? FaultLayer::Output : FaultLayer::Hidden;
    const int units = output ? state.NumOutputs : state.NumHidden;
    // Units count from 1: with three hidden units, 1 to 3 pass, while 0 and 4 are faults.
    if (unit < 1 || unit > units) return NoSuchUnit("ActivateUnit", named, unit);
    return ActivateRecord(output ? state.OutputUnits[unit] : state.HiddenUnits[unit], named, unit);
}

}   // namespace tolvane
