#include "NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace tolvane {

namespace {

// A finite double written out in full: |value| = d1.d2d3... x 10^exponent.
struct ExactDecimal {
    bool negative = false;
    std::string digits;   // significant digits without trailing zeros; empty for zero
    int exponent = 0;     // power of ten of the first digit
};

// The general form never shows more significant digits than this.
constexpr int kGeneralDigits = 15;
// It switches to an exponent from 10^15 up (16 integer digits could not all be
// significant) and below 10^-5, where leading zeros would crowd out the digits.
constexpr int kGeneralLargestPlainExponent = 14;
constexpr int kGeneralSmallestPlainExponent = -5;

ExactDecimal ExpandExactly(double value)
{
    ExactDecimal exact;
    exact.negative = std::signbit(value);
    if (value == 0.0) return exact;

    // A double is a binary fraction, so its decimal expansion ends, after at most
    // 767 significant digits. Asking for that many makes to_chars exact: no
    // rounding happens here, whatever the C library or the rounding mode.
    constexpr int kFractionDigits = 767;
    std::array<char, kFractionDigits + 16> text;   // room for "-d." and "e-324"
    const auto written = std::to_chars(text.data(), text.data() + text.size(), value,
                                       std::chars_format::scientific, kFractionDigits);
    const std::string_view all(text.data(), written.ptr - text.data());

    // all is "[-]d.ddd...e[+-]xx".
    const std::size_t first = exact.negative ? 1 : 0;
    const std::size_t e = all.find('e');
    exact.digits.reserve(e - first);
    exact.digits += all[first];
    exact.digits += all.substr(first + 2, e - first - 2);
    exact.digits.erase(exact.digits.find_last_not_of('0') + 1);

    std::from_chars(all.data() + e + 2, all.data() + all.size(), exact.exponent);
    if (all[e + 1] == '-') exact.exponent = -exact.exponent;
    return exact;
}

// Adds one to a string of decimal digits; "" counts as zero.
void AddOne(std::string& digits)
{
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it != '9') {
            ++*it;
            return;
        }
        *it = '0';
    }
    digits.insert(digits.begin(), '1');
}

// |value| rounded to a whole number of units of 10^lastPlace, as plain digits
// ("0" when it rounds to nothing). Because the digits are exact, the first digit
// dropped decides alone: 5 or more means at or above the half, and an exact
// half goes away from zero like everything above it.
std::string RoundedUnits(const ExactDecimal& exact, int lastPlace)
{
    const int kept = exact.exponent - lastPlace + 1;
    if (exact.digits.empty() || kept < 0) return "0";

    const auto keptDigits = static_cast<std::size_t>(kept);
    std::string units = exact.digits.substr(0, keptDigits);
    units.resize(keptDigits, '0');
    if (keptDigits < exact.digits.size() && exact.digits[keptDigits] >= '5') AddOne(units);
    return units.empty() ? "0" : units;
}

// Non-finite values should never reach a page; if one does it shows plainly.
std::string NonFiniteText(double value)
{
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

// "E", a sign and at least two digits: E+04, E-300.
std::string ExponentText(int exponent)
{
    const std::string digits = std::to_string(std::abs(exponent));
    std::string text = exponent < 0 ? "E-" : "E+";
    if (digits.size() < 2) text += '0';
    return text += digits;
}

std::string GroupThousands(std::string_view digits, std::string_view groupSeparator)
{
    std::string grouped;
    grouped.reserve(digits.size() + digits.size() / 3 * groupSeparator.size());
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) grouped += groupSeparator;
        grouped += digits[i];
    }
    return grouped;
}

// A value rounded to two decimals, split for display.
struct Cents {
    bool negative = false;   // false when the value rounds to zero
    std::string whole;       // at least "0"
    std::string fraction;    // always two digits
};

Cents RoundToCents(double value)
{
    const ExactDecimal exact = ExpandExactly(value);
    std::string units = RoundedUnits(exact, -2);
    const bool isZero = units == "0";
    if (units.size() < 3) units.insert(0, 3 - units.size(), '0');
    const std::size_t point = units.size() - 2;
    return {exact.negative && !isZero, units.substr(0, point), units.substr(point)};
}

// Whether the decimal units x 10^lastPlace reads back as exactly |value|.
bool ReadsBackAs(const std::string& units, int lastPlace, double value)
{
    const std::string text = units + "e" + std::to_string(lastPlace);
    double readBack = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), readBack);
    return readBack == std::fabs(value);
}

// Digits units x 10^lastPlace (not zero) as the general form shows them.
std::string GeneralText(bool negative, std::string units, int lastPlace, std::string_view decimalSeparator)
{
    const std::size_t significant = units.find_last_not_of('0') + 1;
    lastPlace += static_cast<int>(units.size() - significant);
    units.resize(significant);
    const int exponent = lastPlace + static_cast<int>(units.size()) - 1;

    std::string text = negative ? "-" : "";
    if (exponent > kGeneralLargestPlainExponent || exponent < kGeneralSmallestPlainExponent) {
        text += units[0];
        if (units.size() > 1) text.append(decimalSeparator).append(units, 1);
        return text += ExponentText(exponent);
    }
    if (lastPlace >= 0) return text.append(units).append(static_cast<std::size_t>(lastPlace), '0');

    const auto decimals = static_cast<std::size_t>(-lastPlace);
    if (units.size() <= decimals) units.insert(0, decimals - units.size() + 1, '0');
    const std::size_t point = units.size() - decimals;
    return text.append(units, 0, point).append(decimalSeparator).append(units, point);
}

}   // namespace

std::string FormatStandard(double value, std::string_view decimalSeparator, std::string_view groupSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    const Cents cents = RoundToCents(value);
    std::string text = cents.negative ? "-" : "";
    text += GroupThousands(cents.whole, groupSeparator);
    text += decimalSeparator;
    return text += cents.fraction;
}

std::string FormatScientific(double value, std::string_view decimalSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    const ExactDecimal exact = ExpandExactly(value);
    if (exact.digits.empty())
        return std::string("0").append(decimalSeparator).append("00").append(ExponentText(0));

    int exponent = exact.exponent;
    const std::string units = RoundedUnits(exact, exponent - 2);
    if (units.size() > 3)   // 9.995 became 10.00: "1000", one place up
        ++exponent;
    std::string text = exact.negative ? "-" : "";
    text += units[0];
    text += decimalSeparator;
    text.append(units, 1, 2);
    return text += ExponentText(exponent);
}

std::string FormatSigned2(double value, std::string_view decimalSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    const Cents cents = RoundToCents(value);
    // The pattern "+###.00;-###.00" picks its section by the value's sign
    // before rounding, so a small negative value keeps its minus: -.00.
    std::string text = value < 0 ? "-" : "+";
    if (cents.whole != "0") text += cents.whole;
    text += decimalSeparator;
    return text += cents.fraction;
}

std::string FormatGeneral(double value, std::string_view decimalSeparator)
{
    if (!std::isfinite(value)) return NonFiniteText(value);
    const ExactDecimal exact = ExpandExactly(value);
    if (exact.digits.empty()) return "0";

    // The fewest significant digits whose rounding reads back as the value; a
    // value that needs more than 15 shows its 15-digit rounding (0.1 + 0.2 as 0.3).
    for (int significant = 1;; ++significant) {
        const int lastPlace = exact.exponent - significant + 1;
        const std::string units = RoundedUnits(exact, lastPlace);
        if (significant == kGeneralDigits || ReadsBackAs(units, lastPlace, value))
            return GeneralText(exact.negative, units, lastPlace, decimalSeparator);
    }
}

}   // namespace tolvane
