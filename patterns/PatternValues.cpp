#include "PatternValues.h"

#include "NetworkState.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

namespace tolvane::patterns {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipDigits(std::string_view text, std::size_t& i)
{
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    return i - start;
}

void SkipSign(std::string_view text, std::size_t& i)
{
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
}

}   // namespace

// [sign] digits [. digits] [(E|e) [sign] digits], with a digit on at least one
// side of the point. Checked here because from_chars would also take "inf",
// "nan" and the like, which are no values for a network.
bool HasDecimalForm(std::string_view text)
{
    std::size_t i = 0;
    SkipSign(text, i);
    std::size_t mantissaDigits = SkipDigits(text, i);
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissaDigits += SkipDigits(text, i);
    }
    if (mantissaDigits == 0) return false;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        ++i;
        SkipSign(text, i);
        if (SkipDigits(text, i) == 0) return false;
    }
    return i == text.size();
}

namespace {

// Decimal exponent of the leading nonzero digit of a number in decimal form,
// e.g. 2 for "123.4", -3 for "0.00123", 400 for "1e400".
std::int64_t LeadingDigitExponent(std::string_view text)
{
    const std::size_t e = text.find_first_of("Ee");
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '+' || mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t leading = mantissa.find_first_of("123456789");
    if (leading == std::string_view::npos) return std::numeric_limits<std::int64_t>::min() / 2;
    std::int64_t exponent = leading < point ? static_cast<std::int64_t>(point - leading) - 1
                                            : -static_cast<std::int64_t>(leading - point);
    if (e == std::string_view::npos) return exponent;
    // The written exponent may have any number of digits; far beyond the
    // range of a double is far enough.
    constexpr std::int64_t Far = 1'000'000'000;
    std::size_t i = e + 1;
    const bool negative = text[i] == '-';
    SkipSign(text, i);
    std::int64_t written = 0;
    for (; i < text.size(); ++i) written = std::min(written * 10 + (text[i] - '0'), Far);
    return exponent + (negative ? -written : written);
}

}   // namespace

ParsedNumber ParseNumber(std::string_view text)
{
    if (!HasDecimalForm(text)) return {NumberStatus::NotANumber, 0};
    // from_chars takes a leading minus but not a plus.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (status == std::errc() && end == text.data() + text.size()) return {NumberStatus::Ok, value};
    if (status != std::errc::result_out_of_range) return {NumberStatus::NotANumber, 0};
    // Out of range is either beyond the largest double or below the smallest
    // one, hundreds of orders of magnitude apart. A tiny value is stored as
    // the nearest double, zero; a huge one has no finite value at all.
    if (LeadingDigitExponent(text) > 0) return {NumberStatus::TooLarge, 0};
    return {NumberStatus::Ok, text.front() == '-' ? -0.0 : 0.0};
}

// A count is judged on its text, not on the nearest double: its exact decimal
// value must be a whole number from 0 to MaxSize. So 4.0, 40E-1 and -0 are
// counts, while 1E-400 and 2.00000000000000001 are not whole, though each
// rounds to a whole double. text has decimal form.
ParsedCount ParseCount(std::string_view text)
{
    const bool negative = text.front() == '-';
    const std::size_t e = std::min(text.find_first_of("Ee"), text.size());
    // Exponent of the last mantissa digit: digit d at position i of the digits
    // (point removed) stands for d x 10^(lastExponent - i + last index).
    const std::int64_t leading = LeadingDigitExponent(text);
    std::string_view mantissa = text.substr(0, e);
    if (mantissa.front() == '+' || mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return {CountStatus::Ok, 0};   // zero, however written
    // Every nonzero digit must stand at 10^0 or above, and none at 10^5 or
    // above (the first nonzero digit is the highest).
    std::int64_t value = 0;
    std::int64_t exponent = leading;
    for (std::size_t i = first; i < mantissa.size(); ++i) {
        if (i == point) continue;
        const int digit = mantissa[i] - '0';
        if (digit != 0 && exponent < 0) return {CountStatus::NotWhole, 0};
        if (exponent >= 0) {
            if (exponent > 4) return {CountStatus::OutOfRange, 0};
            value = value * 10 + digit;
        }
        --exponent;
    }
    // Trailing zeros not written: 15E3 is 15 followed by three zeros.
    for (; exponent >= 0; --exponent) value *= 10;
    if (negative || value > MaxSize) return {CountStatus::OutOfRange, 0};
    return {CountStatus::Ok, static_cast<std::int32_t>(value)};
}

}   // namespace tolvane::patterns
