// The quick reading of a decimal field: where it answers, the answer is the standard
// conversion's to the bit; it answers for the numbers surveyors type.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/decimal_scan.hpp"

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

}  // namespace
}  // namespace korvelin
