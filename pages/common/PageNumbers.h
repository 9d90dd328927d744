#pragma once
// Number texts on the pages, written and read with the system's separators
// (QLocale()). The forms themselves are the engine's (NumberText.h).

#include "BoxNumbers.h"
#include "NumberText.h"

#include <QString>

#include <optional>

namespace tolvane {

// The system's decimal and grouping separators, for the engine's number texts.
NumberSeparators systemSeparators();

// Shortest plain decimal form: 0.5, 0.37, 100.
QString generalText(double value);
// Thousands grouped, two decimals: 12.00, 1,500.00.
QString standardText(double value);

// A number written at design time in C notation ("0.50"), shown with the
// system's decimal separator.
QString designNumber(const char* cText);

// Slider position standing for value: value x 100, rounded to a whole number.
int sliderPosition(double value);
// The value a slider position stands for, as its companion box shows it.
QString sliderText(int position);

}   // namespace tolvane
