#pragma once
// Blocks of units for the engine's fast paths: one field of up to Width
// consecutive unit records moved into a vector register and back, so that the
// unit rules (core/UnitRules.h) run on a block lane by lane.

#include "NetworkState.h"
#include "Vectors.h"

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

// The fields of a block of units, for the unit rules.
struct BlockFields {
    const Layer& Units;
    int First;
    int Count;
    Vec operator()(double UnitRecord::*field) const { return UnitField(Units, First, Count, field); }
};

// One field of the unit records, indexed by unit number like a working row.
struct FieldOfUnits {
    const UnitRecord* Units;
    double UnitRecord::*Field;
    double operator[](int n) const { return Units[n].*Field; }
};

}   // namespace TOLVANE_KERNEL_LEVEL
}   // namespace tolvane::blocks
