/*
 * Builds fault records and turns them into a sentence for display. The makers fill in the fields
 * that apply and leave 0 or None in the rest. Describe reads those fields back to choose the parts
 * of its sentence, taking the wording from two file-local helpers.
 */
#include "Faults.h"

namespace tolvane {

ArithmeticFault MakeFault(double badValue, const char* operation, FaultLayer layer, int unit)
{
    // Any value that is not a NaN becomes an overflow, even a finite one, so callers test the
    // value before coming here.
    const FaultKind kind = std::isnan(badValue) ? FaultKind::InvalidOperation : FaultKind::Overflow;
    // Operation is a string_view: the text behind it must outlive the fault, as a string literal
    // does.
    return ArithmeticFault{kind, operation, layer, unit, 0};
}

ArithmeticFault NoSuchPattern(const char* operation, int p)
{
    return ArithmeticFault{FaultKind::IndexOutOfRange, operation, FaultLayer::None, 0, p};
}

ArithmeticFault NoSuchUnit(const char* operation, FaultLayer layer, int unit)
{
    return ArithmeticFault{FaultKind::IndexOutOfRange, operation, layer, unit, 0};
}

namespace {

const char* KindText(FaultKind kind)
{
    switch (kind) {
    case FaultKind::Overflow:
        return "Overflow";
    case FaultKind::DivisionByZero:
        return "Division by zero";
    case FaultKind::InvalidOperation:
        return "Invalid floating-point operation";
    case FaultKind::MismatchedSizes:
        return "Mismatched sizes";
    case FaultKind::IndexOutOfRange:
        return "Index out of range";
    }
    return "Fault";
}

const char* LayerName(FaultLayer layer)
{
    switch (layer) {
    case FaultLayer::Input:
        return "input";
    case FaultLayer::Hidden:
        return "hidden";
    case FaultLayer::Output:
        return "output";
    case FaultLayer::None:
        break;
    }
    return "";
}

}   // namespace

// A fault at a unit names it; mismatched sizes name their layer, or the
// patterns; a pattern out of range is named whatever its number.
std::string ArithmeticFault::Describe() const
{
    std::string text = KindText(Kind);
    text += " in ";
    text += Operation;
    if (Kind == FaultKind::MismatchedSizes)
        text += Layer == FaultLayer::None ? std::string(" in the patterns")
                                          : std::string(" at the ") + LayerName(Layer) + " layer";
    else if (Layer != FaultLayer::None)
        text += std::string(" at ") + LayerName(Layer) + " unit " + std::to_string(Unit);
    // Pattern 0 normally means unknown and is left out, but here it can be the bad index itself:
    // NoSuchPattern("PresentPattern", 0) reads "Index out of range in PresentPattern (pattern 0)."
    const bool patternNamed =
        Pattern > 0 || (Kind == FaultKind::IndexOutOfRange && Layer == FaultLayer::None);
    if (patternNamed) text += " (pattern " + std::to_string(Pattern) + ")";
    return text + ".";
}

}   // namespace tolvane
