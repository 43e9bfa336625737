// The quick reading of a decimal field: where it answers, the answer is the standard
// conversion's to the bit; it answers for the numbers surveyors type.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/decimal_number.hpp"

namespace korvelin {
namespace {

// Compares the quick reading of `text` (which holds no blanks) with strtof and strtod, bit
// for bit; returns whether both quick readings answered.
bool agreesWithStandard(const std::string& text) {
  const auto f = quickDecimal<float>(text, false);
  const auto d = quickDecimal<double>(text, false);
  if (f) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(*f),
              std::bit_cast<std::uint32_t>(std::strtof(text.c_str(), nullptr)))
        << text;
  }
  if (d) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*d),
              std::bit_cast<std::uint64_t>(std::strtod(text.c_str(), nullptr)))
        << text;
  }
  return f && d;
}

TEST(QuickDecimal, AnswersForTheNumbersOfADataEntry) {
  for (const char* text : {"17", "1000", "5432.123", "-8999.5", "0.125", "359", "+.5", "0", "-0",
                           "4827.837", "1.5E3", "2e-1", "123456789012345", "0.00000001"}) {
    EXPECT_TRUE(agreesWithStandard(text)) << text;
  }
}

TEST(QuickDecimal, LeavesToTheStandardConversionWhatItCannotVouchFor) {
  // More than 15 significant digits; powers of ten beyond one exact operation.
  for (const char* text : {"1234567890123456", "0.1234567890123456", "1E23", "1E-23", "1E39"}) {
    EXPECT_FALSE(quickDecimal<float>(text, false).has_value()) << text;
    EXPECT_FALSE(quickDecimal<double>(text, false).has_value()) << text;
  }
  // Single precision: places beyond 8, and products that are not exact.
  for (const char* text : {"0.000000001", "1E-9", "9007199254740993E0", "99999999E9"}) {
    EXPECT_FALSE(quickDecimal<float>(text, false).has_value()) << text;
  }
  // Zeros before the digits are not significant, nor are blanks and a negating "C".
  EXPECT_EQ(quickDecimal<float>("C 000000000000000000012 . 5", true), -12.5f);
  EXPECT_EQ(quickDecimal<double>(" 1 E 2", false), 100.0);
}

TEST(QuickDecimal, AgreesWithTheStandardConversionNearSinglePrecisionMidpoints) {
  // The decimals of at most 15 digits and 8 places nearest the midpoints between floats,
  // where rounding through a double would go wrong first.
  std::mt19937_64 random(20261222);
  int answered = 0;
  for (int i = 0; i < 20000; ++i) {
    const auto f =
        static_cast<float>(std::pow(10.0, std::uniform_real_distribution<>(-3, 7)(random)));
    const double midpoint =
        (static_cast<double>(f) + static_cast<double>(std::nextafter(f, 2e7f))) / 2;
    const int whole = midpoint < 1 ? 0 : static_cast<int>(std::floor(std::log10(midpoint))) + 1;
    const int places = std::min(8, 15 - whole);
    for (const double v :
         {midpoint, std::nextafter(midpoint, 0.0), std::nextafter(midpoint, 1e9)}) {
      std::vector<char> text(64);
      std::snprintf(text.data(), text.size(), "%.*f", places, v);
      answered += agreesWithStandard(text.data()) ? 1 : 0;
    }
  }
  EXPECT_GT(answered, 50000);  // the quick path was taken for (nearly) all of them
}

TEST(QuickDecimal, AgreesWithTheStandardConversionOverManyScales) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 15);
    std::string text = std::to_string(random() % 1000000000000000);
    text = text.substr(0, static_cast<std::size_t>(digits));
    const auto point = random() % (text.size() + 1);
    text.insert(point, ".");
    const int exponent = static_cast<int>(random() % 51) - 25;
    if (random() % 2 == 0) text += "E" + std::to_string(exponent);
    if (random() % 2 == 0) text.insert(0, "-");
    agreesWithStandard(text);
  }
}

// The standard conversion of a data-entry field, a negating "C" read as "-".
template <typename Real>
Real standardReading(std::string text) {
  if (!text.empty() && text.front() == 'C') text.front() = '-';
  if constexpr (std::is_same_v<Real, float>) {
    return std::strtof(text.c_str(), nullptr);
  } else {
    return std::strtod(text.c_str(), nullptr);
  }
}

template <typename Real>
auto bitsOf(Real v) {
  if constexpr (std::is_same_v<Real, float>) {
    return std::bit_cast<std::uint32_t>(v);
  } else {
    return std::bit_cast<std::uint64_t>(v);
  }
}

// The one-pass reading of `field`, followed by `rest` on the line; where it answers, the
// value is the standard conversion's to the bit, the field ends at the comma, and beside the
// value comes the whole number of a field of digits alone up to 2^24, the mark of one that is
// not for every other field. Returns whether it answered.
template <typename Real>
bool fieldAgreesWithStandard(const std::string& field, const std::string& rest) {
  const std::string line = field + rest;
  Real value = -12345;
  int plain = -12345;
  const char* const stop = quickField(line.data(), line.data() + line.size(), value, plain);
  if (stop == nullptr) {
    EXPECT_EQ(value, Real{-12345}) << "a refused field leaves the value: " << field;
    EXPECT_EQ(plain, -12345) << "a refused field leaves the whole number: " << field;
    return false;
  }
  EXPECT_EQ(stop - line.data(), static_cast<std::ptrdiff_t>(field.size())) << field;
  EXPECT_EQ(bitsOf(value), bitsOf(standardReading<Real>(field))) << field << " read as " << value;
  const bool digitsAlone = field.find_first_not_of("0123456789") == std::string::npos;
  const double number = std::strtod(field.c_str(), nullptr);
  if (digitsAlone && number <= 16777216) {
    EXPECT_EQ(plain, static_cast<int>(number)) << field;
  } else {
    EXPECT_EQ(plain, kNotPlainWhole) << field;
  }
  return true;
}

struct FieldCase {
  std::string field;
  bool answersFloat;   // the one-pass reading vouches for it in single precision
  bool answersDouble;  // and in double precision
};

TEST(QuickField, AnswersForTheUsualFieldExactlyAndLeavesTheRest) {
  const std::vector<FieldCase> cases = {
      // Zeros and signs: a negative zero keeps its sign, "C" negates like "-".
      {"0", true, true},
      {"-0", true, true},
      {"C0", true, true},
      {"+0", true, true},
      {"-0.000", true, true},
      {"C.5", true, true},
      {"000000000000017", true, true},
      {"0.", true, true},
      {".5", true, true},
      {"-5.", true, true},
      {"+3", true, true},
      // The largest whole numbers handed on beside their values, and the first that are not.
      {"16777215", true, true},
      {"16777216", true, true},
      {"0016777216", true, true},
      {"000000000000000", true, true},
      // Past an int, and past 2^32 by a point number: no whole number beside them.
      {"2147483648", true, true},
      {"4294968496", true, true},
      // Ties between two floats go to the even one, and so do ties with places.
      {"16777217", true, true},
      {"16777219", true, true},
      {"-33554434", true, true},
      {"8388608.5", true, true},
      {"8388609.5", true, true},
      {"C4194304.25", true, true},
      {"0.1", true, true},
      {"4827.837", true, true},
      {"340282350000000", true, true},
      // The longest fields vouched for: 15 digits, and 8 places in single precision.
      {"123456789012345", true, true},
      {"-999999999999999", true, true},
      {"1234567.12345678", true, true},
      {"0.12345678", true, true},
      {"0.123456789", false, true},
      {"0.00000000000001", false, true},
      {"12345678.9012345", true, true},
      {".000000000000001", false, true},
      // More digits than a double holds exactly, and overflowing digit counts.
      {"1234567890123456", false, false},
      {"0.000000000000001", false, false},
      {"99999999999999999999", false, false},
      {std::string(70, '0') + "5", false, false},
      // Anything else in the field: blanks, letters, exponents, two points or signs.
      {" 1", false, false},
      {"1 ", false, false},
      {"1 2", false, false},
      {"1E3", false, false},
      {"1e3", false, false},
      {"A5", false, false},
      {"D3", false, false},
      {"1.2.3", false, false},
      {"--1", false, false},
      {"+-1", false, false},
      {"C-1", false, false},
      {"CC1", false, false},
      {"1C", false, false},
      {"c1", false, false},
      {"1/", false, false},
      {"\t1", false, false},
      {"\xb1"
       "1",
       false, false},
      // No digit at all.
      {"", false, false},
      {"-", false, false},
      {"+", false, false},
      {"C", false, false},
      {".", false, false},
      {"-.", false, false}};
  for (const FieldCase& c : cases) {
    for (const std::string rest : {"", ",", ",7,8", ",,"}) {
      EXPECT_EQ(fieldAgreesWithStandard<float>(c.field, rest), c.answersFloat) << c.field;
      EXPECT_EQ(fieldAgreesWithStandard<double>(c.field, rest), c.answersDouble) << c.field;
    }
  }
}

TEST(QuickField, AgreesWithTheStandardConversionOnRandomFields) {
  // Digits, a point and a sign in random places and numbers; the reading answers for most.
  std::mt19937_64 random(20260117);
  int answered = 0;
  for (int i = 0; i < 50000; ++i) {
    std::string field;
    const int length = 1 + static_cast<int>(random() % 18);
    for (int k = 0; k < length; ++k)
      field += static_cast<char>('0' + random() % 10);
    if (random() % 4 != 0) field.insert(random() % (field.size() + 1), ".");
    if (random() % 3 == 0) field.insert(0, random() % 2 == 0 ? "-" : "C");
    answered += fieldAgreesWithStandard<float>(field, ",1") ? 1 : 0;
    answered += fieldAgreesWithStandard<double>(field, "") ? 1 : 0;
  }
  EXPECT_GT(answered, 60000);
}

// The two forms side by side: what each accepts around the number differs, the value of the
// same digits does not. nullopt: the file form refuses the field.
TEST(DecimalNumber, TheEntryAndTheFileFormReadTheSameDigitsAlike) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* text;
    double entry;
    std::optional<double> file;
  };
  const std::vector<Case> cases = {
      {"12.5", 12.5, 12.5},
      {" +12.5\t", 12.5, 12.5},       // a tab is a blank of a file only; the entry stops there
      {"1 2.5", 12.5, std::nullopt},  // blanks inside: the entry ignores them
      {"-.5", -0.5, -0.5},
      {"5.", 5, 5},
      {"1E3", 1000, 1000},
      {"1d3", 1, 1000},  // D is an exponent of a file only
      {"1E", 1, std::nullopt},
      {"12A", 12, std::nullopt},
      {"", 0, std::nullopt},
      {"-", 0, std::nullopt},
      {"1E400", kInf, std::nullopt},
      {"-1E-400", -0.0, -0.0},
      // 20 digits, just above the midpoint between 0.3 and the next double: the standard
      // conversion's case
      {"0.30000000000000001666", 0.30000000000000004, 0.30000000000000004},
  };
  for (const Case& c : cases) {
    const double entry = entryNumber<double>(c.text, false);
    EXPECT_EQ(entry, c.entry) << c.text;
    EXPECT_EQ(std::signbit(entry), std::signbit(c.entry)) << c.text;
    const std::optional<double> file = fileNumber<double>(c.text);
    EXPECT_EQ(file, c.file) << c.text;
    if (file && c.file) {
      EXPECT_EQ(std::signbit(*file), std::signbit(*c.file)) << c.text;
    }
  }
  EXPECT_EQ(entryNumber<double>("C12", true), -12);
  EXPECT_EQ(fileNumber<float>("1E39"), std::nullopt);
  EXPECT_EQ(entryNumber<float>("1E39", false), std::numeric_limits<float>::infinity());
}

// Single precision is rounded once, from the digits: 1 + 2^-24 is the midpoint between 1 and the
// next float, and the digits here lie just above it, closer to it than half a double's step, so
// that a reading through double precision would land on the midpoint and round down to 1.
TEST(DecimalNumber, SinglePrecisionIsRoundedOnceInBothForms) {
  const char* const aboveMidpoint = "1.0000000596046447753906251";
  const float next = std::nextafter(1.0f, 2.0f);
  EXPECT_EQ(static_cast<float>(std::strtod(aboveMidpoint, nullptr)), 1.0f);
  EXPECT_EQ(entryNumber<float>(aboveMidpoint, false), next);
  EXPECT_EQ(fileNumber<float>(aboveMidpoint), next);
}

}  // namespace
}  // namespace korvelin
