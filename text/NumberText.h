#pragma once
// Number texts shown by the pages and written to reports. Each takes the
// system's decimal (and grouping) separator so pages pass their locale's.
// Standard library only: the pages, the text report and the workbook share it.
//
// Rounding: every form rounds the exact binary value of the double to the
// digits shown, and a value exactly half-way rounds away from zero (0.125 shows
// as 0.13, while 2.675, stored as 2.67499999..., shows as 2.67). The rule does
// not depend on the C library, the locale or the floating-point rounding mode.
// A value that rounds to zero shows no minus sign (-0.001 -> "0.00"), except in
// the signed form, which is chosen by the sign before rounding (-0.001 -> "-.00").
//
// Infinities and NaN should never reach a page; every form shows them as
// "Infinity", "-Infinity" and "NaN".

#include <string>
#include <string_view>

namespace tolvane {

// The separators of the system's number texts.
struct NumberSeparators {
    std::string Decimal = ".";
    std::string Group = ",";
};

// Digits grouped by thousands and exactly two decimals: 12 -> "12.00", 1500.5 -> "1,500.50".
std::string FormatStandard(double value, std::string_view decimalSeparator = ".",
                           std::string_view groupSeparator = ",");

// One digit, two decimals, a signed exponent of at least two digits: 0.0123 -> "1.23E-02",
// 9.996 -> "1.00E+01", 1e-300 -> "1.00E-300", 0 -> "0.00E+00".
std::string FormatScientific(double value, std::string_view decimalSeparator = ".");

// A sign always, no leading zero, two decimals: 0.5 -> "+.50", -0.25 -> "-.25", 0 -> "+.00".
// The sign is that of the value itself: -0.001 -> "-.00", while -0 is zero, "+.00".
std::string FormatSigned2(double value, std::string_view decimalSeparator = ".");

// The shortest text that reads back as the same value, at most 15 significant digits:
// 0.5 -> "0.5", 100 -> "100". It takes the fewest significant digits whose rounding
// reads back as the value; a value that needs more shows its 15-digit rounding
// (1.0 / 3 -> "0.333333333333333", 0.1 + 0.2 -> "0.3"). No grouping. Where the
// rounded value's decimal exponent is 15 or more, or below -5, the same digits are
// shown as d.ddd with a signed exponent of at least two digits (the separator is
// left out after a lone digit): 1e15 -> "1E+15", 1.5e20 -> "1.5E+20", 1e-7 -> "1E-07",
// while 1e14 -> "100000000000000" and 1e-5 -> "0.00001".
std::string FormatGeneral(double value, std::string_view decimalSeparator = ".");

}   // namespace tolvane
