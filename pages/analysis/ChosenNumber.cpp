/*
 * Turns box text into a 1-based choice; checking the range before the cast keeps the conversion
 * defined.
 */
#include "ChosenNumber.h"

#include "BoxNumbers.h"

#include <cmath>

namespace tolvane {

std::optional<int> chosenNumber(const QString& text, int largest)
{
    const std::optional<double> value = numberInBox(text);
    if (!value || std::floor(*value) != *value || *value < 1 || *value > largest) return std::nullopt;
    return static_cast<int>(*value);
}

}   // namespace tolvane
