#pragma once
// The faults the engine reports instead of silent infinities, and the makers
// the rules and the kernels share.
//
// Floating-point overflow, division by zero and invalid operations are faults:
// an operation that meets one stops at once (the units and weights updated so
// far keep their new values) and returns the fault. A state whose arrays do
// not fit its sizes, or a pattern or unit that does not exist, is a fault too,
// and then nothing changes.

#include <bit>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

enum class FaultKind {
    Overflow,
    DivisionByZero,
    InvalidOperation,
    MismatchedSizes,   // an array's shape is not the one the sizes give (Layer: where; None: the patterns)
    IndexOutOfRange,   // no such pattern (Pattern) or unit (Layer and Unit)
};
enum class FaultLayer { None, Input, Hidden, Output };

struct ArithmeticFault {
    FaultKind Kind = FaultKind::Overflow;
    std::string_view Operation;   // the engine procedure that met it, e.g. "PresentPattern"
    FaultLayer Layer = FaultLayer::None;
    int Unit = 0;      // unit of that layer, 0 when none applies
    int Pattern = 0;   // pattern being presented or learned, 0 when unknown

    // One sentence a page can show, e.g. "Overflow in Logistic at hidden unit 3 (pattern 2)."
    std::string Describe() const;
    // A fault of the arithmetic rather than a state that does not fit together.
    bool Arithmetic() const
    {
        return Kind != FaultKind::MismatchedSizes && Kind != FaultKind::IndexOutOfRange;
    }
    bool operator==(const ArithmeticFault&) const = default;
};

// Empty when the operation completed.
using MaybeFault = std::optional<ArithmeticFault>;

// True for infinities and NaNs. Written on the bit pattern so the compiler can
// fold it into vectorised loops as integer work.
[[gnu::always_inline]] inline bool NotFinite(double x)
{
    constexpr std::uint64_t exponentBits = 0x7ff0000000000000ull;
    return (std::bit_cast<std::uint64_t>(x) & exponentBits) == exponentBits;
}

// An overflow, or an invalid operation when badValue is a NaN.
ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit);

// An IndexOutOfRange fault of `operation` for pattern p or a unit of `layer`.
ArithmeticFault NoSuchPattern(const char* operation, int p);
ArithmeticFault NoSuchUnit(const char* operation, FaultLayer layer, int unit);

}   // namespace tolvane
