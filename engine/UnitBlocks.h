#pragma once
// Blocks of units for the engine's fast paths: one field of up to Width
// consecutive unit records moved into a vector register and back, and the
// rules of activation and learning applied to such a block lane by lane.
// Every lane performs exactly the operations the rules perform for one unit,
// in the same order, so a block gives the same bits as the units one by one.
//
// Values that could stop being finite are added into a probe: an infinity or
// a NaN among them leaves the probe not finite. The probe may also overflow on
// its own, so it only tells the caller to redo the step by the exact checks.

#include "EngineInternals.h"
#include "NetworkState.h"
#include "PublicStuff.h"
#include "RowKernels.h"

#include <utility>

namespace tolvane::blocks {
inline namespace TOLVANE_KERNEL_LEVEL {

using kernels::Vec;
using kernels::Width;

// Lane n holds the field of unit first + n for the `count` units of the block
// (at most Width); the other lanes are zero. Lane by lane into a
// register: a gather instruction or a detour through memory costs several
// times as much.
template <std::size_t... N>
inline Vec WholeBlockField(const UnitRecord* unit, double UnitRecord::*field, std::index_sequence<N...>)
{
    return Vec{(unit[N].*field)...};
}

inline Vec UnitField(const Layer& units, int first, int count, double UnitRecord::*field)
{
    const UnitRecord* unit = units.data() + first;
    // A whole block, the common case, without a test per lane.
    if (count == Width) return WholeBlockField(unit, field, std::make_index_sequence<Width>{});
    Vec v{};
#pragma GCC unroll 8
    for (int n = 0; n < Width; ++n)
        if (n < count) v[n] = unit[n].*field;
    return v;
}

inline void SetUnitField(Layer& units, int first, int count, double UnitRecord::*field, Vec v)
{
    UnitRecord* unit = units.data() + first;
    if (count == Width) {
#pragma GCC unroll 8
        for (int n = 0; n < Width; ++n) unit[n].*field = v[n];
        return;
    }
    for (int n = 0; n < count; ++n) unit[n].*field = v[n];
}

// One field of the unit records, indexed by unit number like a working row.
struct FieldOfUnits {
    const UnitRecord* Units;
    double UnitRecord::*Field;
    double operator[](int n) const { return Units[n].*Field; }
};

// Activities of a block of units of one kind from their net inputs and
// thresholds, as ActivateUnit forms them.
inline Vec ActivateBlock(UnitKind kind, Vec sum, Vec theta, Vec& probe)
{
    if (kind == UnitKind::IntDev) {
        const Vec x = theta + sum;
        const Vec e = kernels::Exp(-x);
        probe += x + e;
        return 1.0 / (1.0 + e);
    }
    const Vec x = sum - theta;
    const Vec exponent = kernels::Broadcast(-Pi()) * x * x;
    probe += exponent;
    return kernels::Exp(exponent);
}

// The learning step of a block of units: every weight into unit n becomes
// w + Gain(n) x a and its threshold theta + ThresholdStep(n), with the gain
// formed as the rules form the leading product (eta x d x E for an integration
// device, eta x delta for a value unit, which moves its mean against it).
struct BlockGain {
    Vec Gain;
    Vec ThresholdStep;
};

// Output units; `error` holds their ErrorTerm and becomes the delta of Value units.
inline BlockGain OutputGains(const Layer& units, int first, int count, UnitKind kind, double eta, Vec& error)
{
    const Vec a = UnitField(units, first, count, &UnitRecord::Activity);
    if (kind == UnitKind::IntDev) {
        const Vec g = kernels::Broadcast(eta) * ((1.0 - a) * a) * error;
        return {g, g};
    }
    const Vec x = UnitField(units, first, count, &UnitRecord::NetInput)
        - UnitField(units, first, count, &UnitRecord::Threshold);
    const Vec d = x * (-2 * Pi()) * a;
    error = d * error - x * UnitField(units, first, count, &UnitRecord::Target);
    const Vec g = kernels::Broadcast(eta) * error;
    return {g, -g};
}

// Hidden units, with `error` their back-propagated sums.
inline BlockGain HiddenGains(const Layer& units, int first, int count, UnitKind kind, double eta, Vec error)
{
    const Vec a = UnitField(units, first, count, &UnitRecord::Activity);
    if (kind == UnitKind::IntDev) {
        const Vec g = kernels::Broadcast(eta) * ((1.0 - a) * a) * error;
        return {g, g};
    }
    const Vec x = UnitField(units, first, count, &UnitRecord::NetInput)
        - UnitField(units, first, count, &UnitRecord::Threshold);
    const Vec d = x * (-2 * Pi()) * a;
    const Vec g = kernels::Broadcast(eta) * (d * error);
    return {g, -g};
}

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::blocks
