// Expected texts were worked out from the exact binary value of each double,
// printed with Python's decimal module, e.g.
//   python3 -c "from decimal import Decimal; print(Decimal(2.675))"
//   -> 2.67499999999999982236431605997495353221893310546875   (below the half: 2.67)
// and rounded by hand, or with Decimal.quantize(..., rounding=ROUND_HALF_UP),
// which rounds exact halves away from zero. The exact values that decide a case
// are quoted beside it.

#include "NumberText.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tolvane {
namespace {

// Tables of this type are run without passing separators, so their texts show the defaults: a
// point before the decimals and, in the standard form, a comma between groups.
struct Case {
    double value;
    const char* expected;
};

// Separators are byte strings rather than single characters, because several of the cases use
// UTF-8 sequences of two or three bytes.
struct SeparatorCase {
    double value;
    const char* decimalSeparator;
    const char* groupSeparator;
    const char* expected;
};

const double kInfinity = std::numeric_limits<double>::infinity();
const double kLargest = std::numeric_limits<double>::max();
// The least positive double, 2^-1074 or about 4.94E-324. It has a single significant bit, which
// makes it the extreme case for both rounding to zero and shortest digits.
const double kSmallestSubnormal = std::numeric_limits<double>::denorm_min();

// The double just above a decimal literal that is stored a little below it.
double Above(double value) { return std::nextafter(value, kInfinity); }

// ---------------------------------------------------------------- standard form

TEST(StandardFormTest, GroupsThousandsAndShowsTwoDecimals)
{
    // Groups are counted leftwards from the decimal point, so the first may hold one to three
    // digits: 1234567.891 splits into 1, 234 and 567. The sign is no digit, and -100000 must not
    // become "-,100,000.00".
    const Case cases[] = {
        {12, "12.00"},
        {1500, "1,500.00"},
        {1500.5, "1,500.50"},
        {0.5, "0.50"},
        {0.1, "0.10"},
        {-0.5, "-0.50"},
        {1234567.891, "1,234,567.89"},
        {-1234567.891, "-1,234,567.89"},
        // No separator before a first group of exactly three digits.
        {100, "100.00"},
        {999, "999.00"},
        {1000, "1,000.00"},
        {100000, "100,000.00"},
        {-100000, "-100,000.00"},
        {999999, "999,999.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatStandard(c.value), c.expected) << "value " << c.value;
}

TEST(StandardFormTest, RoundsTheExactBinaryValueWithHalvesAwayFromZero)
{
    // The stored value decides, not the literal as written. Scaling by 100 in double arithmetic
    // would go wrong here: 2.675 * 100 rounds to exactly 267.5 and would then show 2.68. The exact
    // eighths tell the half rule apart from ties to even, which would turn 0.125 into 0.12.
    const Case cases[] = {
        // Exact halves (eighths are exact in binary): away from zero.
        {0.125, "0.13"},
        {0.375, "0.38"},
        {0.625, "0.63"},
        {-0.125, "-0.13"},
        // 2.67499999999999982236431605997495353221893310546875
        {2.675, "2.67"},
        // 1.00499999999999989341858963598497211933135986328125
        {1.005, "1.00"},
        // 1.0149999999999999023003738329862244427204132080078125
        {1.015, "1.01"},
        // 0.01499999999999999944488848768742172978818416595458984375
        {0.015, "0.01"},
        // 0.04499999999999999833466546306226518936455249786376953125
        {0.045, "0.04"},
        // 0.05000000000000000277555756156289135105907917022705078125
        {0.05, "0.05"},
        // -0.005000000000000000104083408558608425664715468883514404296875
        {-0.005, "-0.01"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatStandard(c.value), c.expected) << "value " << c.value;
}

TEST(StandardFormTest, CarriesIntoANewGroupOnlyAtOrAboveTheHalf)
{
    // Grouping has to follow rounding, since the carry can add a digit: 999.995 has three whole
    // digits before rounding and four after it, and then needs a separator. The pair around
    // 999999.995 are neighbouring doubles on either side of the half, so an error of one unit in
    // the last place changes the text.
    const Case cases[] = {
        // 99.9950000000000045474735088646411895751953125
        {99.995, "100.00"},
        // 999.9950000000000045474735088646411895751953125
        {999.995, "1,000.00"},
        // 999999.994999999995343387126922607421875: just below the half
        {999999.995, "999,999.99"},
        // next double up: 999999.995000000111758708953857421875
        {Above(999999.995), "1,000,000.00"},
        {-999.995, "-1,000.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatStandard(c.value), c.expected) << "value " << c.value;
}

TEST(StandardFormTest, ZeroAndValuesRoundingToZeroShowNoMinus)
{
    // The minus goes by the rounded digits in this form: -0.004 rounds to 0.00 and loses it, while
    // -0.005, stored just beyond the half, keeps it as -0.01. The signed form treats -0.004
    // differently.
    const Case cases[] = {
        {0.0, "0.00"},
        {-0.0, "0.00"},
        // -0.0040000000000000000832667268468867405317723751068115234375
        {-0.004, "0.00"},
        {-kSmallestSubnormal, "0.00"},
        {kSmallestSubnormal, "0.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatStandard(c.value), c.expected) << "value " << c.value;
}

TEST(StandardFormTest, LargeValuesShowEveryDigitOfTheStoredValue)
{
    // Digits past the seventeenth are real digits of the stored value and must not be filled with
    // zeros, as 1e23 shows. The largest double has 309 whole digits, which make 103 full groups,
    // so a buffer sized for ordinary numbers would not hold the text.
    const Case cases[] = {
        {1e15, "1,000,000,000,000,000.00"},
        {1e22, "10,000,000,000,000,000,000,000.00"},
        // Decimal(1e23) = 99999999999999991611392
        {1e23, "99,999,999,999,999,991,611,392.00"},
        // Decimal(123456789012345678.0) = 123456789012345680
        {123456789012345678.0, "123,456,789,012,345,680.00"},
        // '{:,.2f}'.format(Decimal(sys.float_info.max))
        {kLargest,
         "179,769,313,486,231,570,814,527,423,731,704,356,798,070,567,525,844,996,598,"
         "917,476,803,157,260,780,028,538,760,589,558,632,766,878,171,540,458,953,514,"
         "382,464,234,321,326,889,464,182,768,467,546,703,537,516,986,049,910,576,551,"
         "282,076,245,490,090,389,328,944,075,868,508,455,133,942,304,583,236,903,222,"
         "948,165,808,559,332,123,348,274,797,826,204,144,723,168,738,177,180,919,299,"
         "881,250,404,026,184,124,858,368.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatStandard(c.value), c.expected) << "value " << c.value;
}

TEST(StandardFormTest, UsesTheSeparatorsGiven)
{
    // The expected texts are split into pieces because a hex escape takes in all hex digits that
    // follow it: "\xA0234" would be read as one escape, not as a byte followed by 234. Adjacent
    // literals are joined only after the escapes are read.
    const SeparatorCase cases[] = {
        // German: decimal comma, dot between groups.
        {1234567.891, ",", ".", "1.234.567,89"},
        {-1234.5, ",", ".", "-1.234,50"},
        {0.5, ",", ".", "0,50"},
        {999.995, ",", ".", "1.000,00"},
        // Multi-byte group separators: no-break space (C2 A0), narrow no-break space (E2 80 AF).
        {1234567.891, ",", "\xC2\xA0",
         "1\xC2\xA0"
         "234\xC2\xA0"
         "567,89"},
        {-1234567.891, ".", "\xE2\x80\xAF",
         "-1\xE2\x80\xAF"
         "234\xE2\x80\xAF"
         "567.89"},
        // Multi-byte decimal separator (Arabic, U+066B) with its group separator (U+066C).
        {1234.5, "\xD9\xAB", "\xD9\xAC",
         "1\xD9\xAC"
         "234\xD9\xAB"
         "50"},
        // No grouping at all.
        {1234567.891, ".", "", "1234567.89"},
        {-100000, ".", "", "-100000.00"},
    };
    for (const SeparatorCase& c : cases)
        EXPECT_EQ(FormatStandard(c.value, c.decimalSeparator, c.groupSeparator), c.expected)
            << "value " << c.value;
}

// Every whole number of hundredths k shows as k/100 written out: k / 100.0 is
// within far less than half a hundredth of k/100. The text is built here from
// the integer k, independently of the code under test.
TEST(StandardFormTest, HundredthsShowAsTheirDecimalText)
{
    // Covers -1200.00 to 1200.00, which crosses 1000 on both sides and so includes texts with and
    // without a separator. ASSERT_EQ stops at the first wrong value instead of reporting thousands
    // of them.
    for (int k = -120000; k <= 120000; ++k) {
        const int cents = std::abs(k);
        const int units = cents / 100;
        std::string whole = std::to_string(units);
        // One separator is enough, as units does not pass 1200. Adding 1000 and dropping the first
        // character keeps leading zeros: units 1005 leaves 5, which becomes "1005" and then "005",
        // giving "1,005".
        if (units >= 1000)
            whole = std::to_string(units / 1000)
                        .append(",")
                        .append(std::to_string(1000 + units % 1000).substr(1));
        // The same padding for two digits: 7 cents become 107 and then "07".
        const std::string fraction = std::to_string(100 + cents % 100).substr(1);
        // Zero takes no sign, and the smallest negative value here is a whole hundredth, so no
        // minus is lost to rounding.
        std::string expected = k < 0 ? "-" : "";
        expected.append(whole).append(".").append(fraction);
        ASSERT_EQ(FormatStandard(k / 100.0), expected) << "k " << k;
    }
}

// -------------------------------------------------------------- scientific form

TEST(ScientificFormTest, ShowsOneDigitTwoDecimalsAndASignedExponent)
{
    // The exponent has a sign and at least two digits, so 1 ends in E+00 and 0.0123 in E-02. The
    // last two rows take the largest and the smallest positive double, where scaling by a power of
    // ten could overflow or lose bits.
    const Case cases[] = {
        {0.0123, "1.23E-02"},
        {12345, "1.23E+04"},
        {123, "1.23E+02"},
        {1, "1.00E+00"},
        {-0.5, "-5.00E-01"},
        // 0.00099900000000000010492995361488510752...
        {0.000999, "9.99E-04"},
        // Three-digit exponents keep all their digits.
        {1e-300, "1.00E-300"},
        {1e100, "1.00E+100"},
        // Decimal(sys.float_info.max) = 1.797693134862315708...E+308
        {kLargest, "1.80E+308"},
        // Decimal(5e-324) = 4.940656458412465441765687928682213723651...E-324
        {kSmallestSubnormal, "4.94E-324"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatScientific(c.value), c.expected) << "value " << c.value;
}

TEST(ScientificFormTest, RoundsTheExactValueAndMovesTheExponentOnCarry)
{
    // A carry out of the leading digit must leave one digit before the point: 9.996 rounds to
    // 10.00, which becomes 1.00 with the exponent raised from 0 to 1. For 1.125, ties to even
    // would give 1.12, so that row fixes the half rule.
    const Case cases[] = {
        // Exact halves: away from zero.
        {1.125, "1.13E+00"},
        {-1.125, "-1.13E+00"},
        // 99950 is an exact half between 9.99E+04 and 1.00E+05.
        {99950, "1.00E+05"},
        {-99950, "-1.00E+05"},
        // 9.9960000000000004405364961712621152400970458984375
        {9.996, "1.00E+01"},
        // 9.9949999999999992184029906638897955417633056640625
        {9.995, "9.99E+00"},
        // 1.00499999999999989341858963598497211933135986328125
        {1.005, "1.00E+00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatScientific(c.value), c.expected) << "value " << c.value;
}

TEST(ScientificFormTest, ZeroAndSeparator)
{
    // Negative zero loses its minus here as in the standard form, also when a separator is passed.
    // The separator replaces the point in the mantissa and leaves the exponent as it is.
    EXPECT_EQ(FormatScientific(0.0), "0.00E+00");
    EXPECT_EQ(FormatScientific(-0.0), "0.00E+00");
    EXPECT_EQ(FormatScientific(0.0123, ","), "1,23E-02");
    EXPECT_EQ(FormatScientific(-0.0, ","), "0,00E+00");
    EXPECT_EQ(FormatScientific(12345, "\xD9\xAB"),
              "1\xD9\xAB"
              "23E+04");
}

// ------------------------------------------------------------------ signed form

TEST(SignedFormTest, AlwaysSignedWithoutLeadingZero)
{
    // A whole part of zero is left out entirely, so 0.5 starts with its separator after the sign.
    // Zero counts as positive, and -0.0 does too, although its sign bit is set.
    const Case cases[] = {
        {0.5, "+.50"},
        {-0.25, "-.25"},
        {0.0, "+.00"},
        {-0.0, "+.00"},
        {1.5, "+1.50"},
        // 12.3455999999999992411403582082130014896392822265625
        {12.3456, "+12.35"},
        // 12.3450000000000006394884621840901672840118408203125: above the half
        {12.345, "+12.35"},
        // No grouping.
        {1234.5, "+1234.50"},
        {-1234.5, "-1234.50"},
        {1e6, "+1000000.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSigned2(c.value), c.expected) << "value " << c.value;
}

TEST(SignedFormTest, RoundsTheExactValue)
{
    // Here the minus survives rounding to zero: -0.004 gives "-.00", where the standard form gives
    // "0.00". The two neighbours at 0.995 lie on either side of the half, and only the upper one
    // carries into a whole digit, which then has to appear.
    const Case cases[] = {
        {0.125, "+.13"},
        {-0.375, "-.38"},
        // -0.0040000000000000000832667268468867405317723751068115234375: the
        // section is chosen by the sign before rounding, as "+###.00;-###.00" does
        {-0.004, "-.00"},
        {-0.001, "-.00"},
        {-1e-300, "-.00"},
        {0.004, "+.00"},
        // -0.005000000000000000104083408558608425664715468883514404296875
        {-0.005, "-.01"},
        // 0.99499999999999999555910790149937383830547332763671875
        {0.995, "+.99"},
        // next double up: 0.99500000000000010658141036401502788066864013671875
        {Above(0.995), "+1.00"},
        {-Above(0.995), "-1.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatSigned2(c.value), c.expected) << "value " << c.value;
}

TEST(SignedFormTest, UsesTheDecimalSeparatorGiven)
{
    EXPECT_EQ(FormatSigned2(0.5, ","), "+,50");
    EXPECT_EQ(FormatSigned2(-12.3456, ","), "-12,35");
    EXPECT_EQ(FormatSigned2(0.0, "\xD9\xAB"),
              "+\xD9\xAB"
              "00");
}

TEST(SignedFormTest, HundredthsShowAsTheirDecimalText)
{
    // Zero takes a plus in this form. For k = -7 the whole part is empty and the fraction is "07",
    // which gives "-.07"; for k = 120000 the text is "+1200.00", without a group separator.
    for (int k = -120000; k <= 120000; ++k) {
        const int cents = std::abs(k);
        const std::string whole = cents < 100 ? "" : std::to_string(cents / 100);
        const std::string fraction = std::to_string(100 + cents % 100).substr(1);
        std::string expected = k < 0 ? "-" : "+";
        expected.append(whole).append(".").append(fraction);
        ASSERT_EQ(FormatSigned2(k / 100.0), expected) << "k " << k;
    }
}

// ----------------------------------------------------------------- general form

TEST(GeneralFormTest, ShowsTheShortestTextThatReadsBack)
{
    // Trailing zeros and a bare decimal point are dropped, so 100 has neither. Small values stay
    // in plain notation down to 0.00001, while 2^-20, just under a millionth, takes an exponent.
    const Case cases[] = {
        {0.5, "0.5"},
        {100, "100"},
        {0.1, "0.1"},
        {-2.5, "-2.5"},
        {0.0, "0"},
        {-0.0, "0"},
        {100.25, "100.25"},
        {1234.5678, "1234.5678"},
        {0.000123456, "0.000123456"},
        {-0.001, "-0.001"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {1e14, "100000000000000"},
        {123456789012345.0, "123456789012345"},
        {3.14159265358979, "3.14159265358979"},
        // 2^-20 = 9.5367431640625E-07 exactly: 14 digits.
        {9.5367431640625e-07, "9.5367431640625E-07"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
}

TEST(GeneralFormTest, ValuesNeedingMoreDigitsShowFifteen)
{
    // Fifteen digits are the limit even where the text then reads back as another double: 1 plus
    // epsilon shows as 1. Of the two exact halves, the one ending in 445 decides the rule, since
    // ties to even would keep ...344 there but would also give ...346 for the other.
    const Case cases[] = {
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        // 0.3000000000000000444089209850062616169452667236328125
        {0.1 + 0.2, "0.3"},
        // 0.79999999999999993338661852249060757458209991455078125
        {0.1 + 0.7, "0.8"},
        {1.0 + std::numeric_limits<double>::epsilon(), "1"},
        // 3.141592653589793115997963468544185161590576171875
        {3.141592653589793, "3.14159265358979"},
        // Exact integers with 16 digits ending in a 5: exact halves, away from zero.
        {1234567890123455.0, "1.23456789012346E+15"},
        {1234567890123445.0, "1.23456789012345E+15"},
        // Decimal(123456789012345678.0) = 123456789012345680
        {123456789012345678.0, "1.23456789012346E+17"},
        // 999999999999999.875 rounds up to 10^15 and so takes an exponent.
        {999999999999999.9, "1E+15"},
        {kLargest, "1.79769313486232E+308"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
}

TEST(GeneralFormTest, LargeAndSmallMagnitudesTakeAnExponent)
{
    // Plain notation ends below 1E+15 and starts again at 0.00001. The value 9.99999999999999e-06
    // has exactly fifteen nines, so it is not rounded up to 0.00001 and keeps its exponent. Three
    // times the smallest subnormal needs two digits: 1E-323 reads back as twice the smallest,
    // 2E-323 as four times.
    const Case cases[] = {
        {1e15, "1E+15"},
        {1e16, "1E+16"},
        {1.5e20, "1.5E+20"},
        {-1.5e20, "-1.5E+20"},
        {1e23, "1E+23"},
        {1e300, "1E+300"},
        {1e-6, "1E-06"},
        {1e-7, "1E-07"},
        {-1e-10, "-1E-10"},
        {9.99999999999999e-06, "9.99999999999999E-06"},
        // Subnormals carry few bits, so few digits read back.
        {kSmallestSubnormal, "5E-324"},
        {3 * kSmallestSubnormal, "1.5E-323"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatGeneral(c.value), c.expected) << "value " << c.value;
}

TEST(GeneralFormTest, UsesTheDecimalSeparatorGiven)
{
    // A separator appears only with a fraction, so 100 shows none even when one is passed. With an
    // exponent it goes into the mantissa.
    EXPECT_EQ(FormatGeneral(0.5, ","), "0,5");
    EXPECT_EQ(FormatGeneral(100, ","), "100");
    EXPECT_EQ(FormatGeneral(1e-5, ","), "0,00001");
    EXPECT_EQ(FormatGeneral(1.5e20, ","), "1,5E+20");
    EXPECT_EQ(FormatGeneral(-2.5, "\xD9\xAB"),
              "-2\xD9\xAB"
              "5");
}

TEST(GeneralFormTest, HundredthsShowAsTheirDecimalText)
{
    for (int k = -120000; k <= 120000; ++k) {
        const int cents = std::abs(k);
        std::string expected = k < 0 ? "-" : "";
        expected += std::to_string(cents / 100);
        // Whole amounts get no point at all. Otherwise at most one trailing zero can occur, as
        // cents % 100 is not zero: 150 cents give "1.50" and then "1.5", while 105 cents keep
        // "1.05".
        if (cents % 100 != 0) {
            expected.append(".").append(std::to_string(100 + cents % 100).substr(1));
            if (expected.back() == '0') expected.pop_back();
        }
        ASSERT_EQ(FormatGeneral(k / 100.0), expected) << "k " << k;
    }
}

// Counts the significant digits of a text such as "-1.25E-07" or "0.0034".
int SignificantDigits(const std::string& text)
{
    // The exponent is cut off first, as its digits do not count. "-1.25E-07" leaves 125 and gives
    // 3; "0.0034" leaves 00034, of which 34 counts, and gives 2. Zeros at the end are not counted
    // either, so "100" and "1E+02" both give 1.
    std::string digits;
    for (char ch : text.substr(0, text.find_first_of("Ee"))) {
        if (ch >= '0' && ch <= '9') digits += ch;
    }
    const std::size_t first = digits.find_first_not_of('0');
    // Zero has no significant digit in either text, so both sides of the comparison below agree on
    // 0.
    if (first == std::string::npos) return 0;
    return static_cast<int>(digits.find_last_not_of('0') - first + 1);
}

// Against the library's shortest round-trip text (an independent algorithm):
// where that needs at most 15 digits the general form reads back as the value
// and uses as few digits; otherwise it shows at most 15.
TEST(GeneralFormTest, AgreesWithTheShortestRoundTripOnRandomDoubles)
{
    // A fixed seed repeats the same values in each run, as the standard defines this generator's
    // sequence, so a failure can be reproduced.
    std::mt19937_64 bits(20240611);
    int shortCases = 0;
    // Even rounds keep a raw bit pattern, which spreads values over the whole exponent range. Odd
    // rounds replace it with a whole number from -1000000 to 1000000 times a power of ten from -20
    // to 19.
    for (int i = 0; i < 20000; ++i) {
        double value = 0.0;
        // Patterns whose exponent bits are all set are infinities or NaN, about one in 2048, and
        // are drawn again.
        do {
            const std::uint64_t word = bits();
            std::memcpy(&value, &word, sizeof value);
        } while (!std::isfinite(value));
        // Also values with few digits, which the raw bit patterns almost never give.
        if (i % 2 == 1)
            value = static_cast<double>(static_cast<std::int64_t>(bits() % 2000001) - 1000000)
                * std::pow(10.0, static_cast<int>(bits() % 40) - 20);

        // More than enough: a sign, 17 digits, a point and an exponent such as e-308 come to 24
        // characters.
        char buffer[64];
        const auto written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        const int shortest = SignificantDigits(std::string(buffer, written.ptr));

        const std::string text = FormatGeneral(value);
        SCOPED_TRACE(text);
        double readBack = 0.0;
        // from_chars takes a point whatever the locale is, matching the default separator of the
        // text.
        std::from_chars(text.data(), text.data() + text.size(), readBack);
        // For 0.1 the shortest text has one digit, so the form must show one digit and read back
        // exactly. For 1.0 / 3 it has sixteen, so fifteen cannot identify the value.
        if (shortest <= 15) {
            ++shortCases;
            EXPECT_EQ(readBack, value);
            EXPECT_EQ(SignificantDigits(text), shortest);
        } else {
            // The 15-digit rounding, which cannot read back (or 15 would do).
            EXPECT_NE(readBack, value);
            EXPECT_LE(SignificantDigits(text), 15);
        }
    }
    // Guards against a test that hardly reaches the first branch. Of the 20000 rounds 10000 aim at
    // few digits, but the product with a power of ten can be rounded to a neighbour that needs
    // more, hence the wide margin.
    EXPECT_GT(shortCases, 5000);
}

// ------------------------------------------------------------- all four forms

TEST(NumberTextTest, NonFiniteValuesShowAWord)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The unary plus turns each lambda into a plain function pointer. Without it the four would
    // have different types and could not share one list. The lambdas also fill in the default
    // separators, which a function pointer does not carry.
    for (auto format :
         {+[](double v) { return FormatStandard(v); }, +[](double v) { return FormatScientific(v); },
          +[](double v) { return FormatSigned2(v); }, +[](double v) { return FormatGeneral(v); }}) {
        EXPECT_EQ(format(kInfinity), "Infinity");
        EXPECT_EQ(format(-kInfinity), "-Infinity");
        EXPECT_EQ(format(nan), "NaN");
    }
}

TEST(NumberTextTest, TextsDoNotDependOnTheRoundingMode)
{
    // Both values are computed before the mode changes, since the division and the sum could give
    // a neighbouring double under another mode and the test would then format a different input.
    const double third = 1.0 / 3;
    const double tenthPlusFifth = 0.1 + 0.2;
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        // A nonzero result means the mode was not set, and the checks below would prove nothing
        // about it.
        ASSERT_EQ(std::fesetround(mode), 0);
        EXPECT_EQ(FormatStandard(2.675), "2.67");
        EXPECT_EQ(FormatStandard(-0.125), "-0.13");
        EXPECT_EQ(FormatStandard(999.995), "1,000.00");
        EXPECT_EQ(FormatScientific(99950), "1.00E+05");
        EXPECT_EQ(FormatScientific(1e-300), "1.00E-300");
        EXPECT_EQ(FormatSigned2(-0.005), "-.01");
        EXPECT_EQ(FormatGeneral(third), "0.333333333333333");
        EXPECT_EQ(FormatGeneral(tenthPlusFifth), "0.3");
        EXPECT_EQ(FormatGeneral(1e-7), "1E-07");
    }
    // The rounding mode belongs to the thread and outlives the test, so it is put back for the
    // tests that follow.
    std::fesetround(FE_TONEAREST);
}

}   // namespace
}   // namespace tolvane
