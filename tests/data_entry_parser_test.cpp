// The line parser of a data entry: one line and the registers in, the values or a refusal out.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/data_entry_parser.hpp"

namespace korvelin {

// Found by argument-dependent lookup: the precision's namespace is inline in this one.
static void PrintTo(EntryRefusal r, std::ostream* os) {
  *os << (r == EntryRefusal::None ? std::string_view("accepted") : refusalMessage(r));
}

namespace {

// The bits of a kept value, to compare values exactly.
using RealBits = std::conditional_t<kDoublePrecision, std::uint64_t, std::uint32_t>;

struct LineCase {
  std::string line;
  int held = 0;  // values the entry holds before the line
  // The values the line adds, as their decimals read: each compared bit for bit with its
  // value rounded to the kept precision (beyond its range: an infinity of its sign).
  std::vector<double> added;
  EntryRefusal refusal = EntryRefusal::None;
  bool continued = false;
  bool repeat = false;
  std::optional<std::string> firstField;
};

void PrintTo(const LineCase& c, std::ostream* os) {
  *os << '"' << c.line.substr(0, 40) << (c.line.size() > 40 ? "..." : "") << "\" after " << c.held;
}

// Angle registers: 0 holds 7, 5 holds 12.5, 7 holds 1E39 (beyond single precision), 99 holds
// 3. Distance registers: 3 holds 100, 99 holds 2.5, the others 0.
Registers testRegisters() {
  Registers r;
  r.setAngle(0, 7);
  r.setAngle(5, 12.5);
  r.setAngle(7, 1e39);
  r.setAngle(99, 3);
  r.setDistance(3, 100);
  r.setDistance(99, 2.5);
  return r;
}

std::string repeated(const std::string& field, int n) {
  std::string line;
  for (int i = 0; i < n; ++i)
    line += (i ? "," : "") + field;
  return line;
}

class ParserCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(ParserCases, ValuesOrRefusal) {
  const LineCase& c = GetParam();
  EntryValues values{};
  EntryWholes wholes{};
  const EntryLine got = parseEntryLine(c.line, testRegisters(), values, wholes, c.held);
  const std::string where =
      "line \"" + c.line.substr(0, 60) + "\" after " + std::to_string(c.held) + " values";
  EXPECT_EQ(got.refusal, c.refusal) << where;
  EXPECT_EQ(got.continued, c.continued) << where;
  EXPECT_EQ(got.repeat, c.repeat) << where;
  if (c.firstField) {
    ASSERT_TRUE(got.firstField) << where;
    EXPECT_EQ(*got.firstField, *c.firstField) << where;
  } else {
    EXPECT_FALSE(got.firstField) << where;
  }
  if (c.refusal != EntryRefusal::None) return;
  ASSERT_EQ(got.count, c.held + static_cast<int>(c.added.size())) << where;
  bool finite = true;
  for (size_t i = 0; i < c.added.size(); ++i) {
    const size_t slot = static_cast<size_t>(c.held) + 1 + i;
    const Real v = values[slot];
    EXPECT_EQ(std::bit_cast<RealBits>(v), std::bit_cast<RealBits>(saturatedKept(c.added[i])))
        << where << ": value " << i + 1 << " is " << v << ", expected " << c.added[i];
    // A whole number handed on beside a value is that value.
    if (wholes[slot] != kNotPlainWhole) {
      EXPECT_EQ(static_cast<Real>(wholes[slot]), v) << where;
    }
    finite = finite && std::isfinite(v);
  }
  EXPECT_EQ(got.finite, finite) << where;
}

constexpr auto kNone = EntryRefusal::None;
constexpr auto kLimit = EntryRefusal::ExceedsLimit;
constexpr auto kInvalid = EntryRefusal::InvalidData;

INSTANTIATE_TEST_SUITE_P(
    Splitting, ParserCases,
    ::testing::Values(LineCase{"1,2", 0, {1, 2}, kNone, false, false, "1"},
                      LineCase{"1,,3", 0, {1, 0, 3}, kNone, false, false, "1"},
                      // Enter: no field, the entry ends and the first field stays as it was.
                      LineCase{"", 4, {}, kNone, false, false, std::nullopt},
                      LineCase{"1,2,", 0, {1, 2}, kNone, true, false, "1"},
                      LineCase{",", 0, {0}, kNone, true, false, ""},
                      LineCase{"1,2,,", 0, {1, 2, 0}, kNone, true, false, "1"},
                      // The repeat "/", with or without a comma before it.
                      LineCase{"1,2/", 0, {1, 2}, kNone, false, true, "1"},
                      LineCase{"1,2,/", 0, {1, 2}, kNone, false, true, "1"},
                      LineCase{"1,2,,/", 0, {1, 2, 0}, kNone, false, true, "1"},
                      LineCase{"/", 0, {0}, kNone, false, true, ""},
                      LineCase{"//", 0, {0}, kNone, false, true, "/"},
                      // The quit answer is told by the first field as typed.
                      LineCase{"Q,1,2", 0, {0, 1, 2}, kNone, false, false, "Q"},
                      LineCase{" Q", 0, {0}, kNone, false, false, " Q"}));

INSTANTIATE_TEST_SUITE_P(
    Numbers, ParserCases,
    ::testing::Values(
        LineCase{"C45,30,0", 0, {-45, 30, 0}, kNone, false, false, "C45"},
        // "C" stands for "-": a sign after it ends the number, and "C" alone is a plain 0.
        LineCase{"C-5,C+5,C 5,C", 0, {0, 0, -5, 0}, kNone, false, false, "C-5"},
        LineCase{"-.5,+3,abc,7x,-", 0, {-0.5, 3, 0, 7, 0}, kNone, false, false, "-.5"},
        // A sign inside a field ends its number: no subtraction, no second number.
        LineCase{"5-3,2E5-1,-4+1", 0, {5, 2E5, -4}, kNone, false, false, "5-3"},
        // Beyond single precision's range: too small reads as 0, too large as an infinity,
        // which the commands refuse as INVALID DATA; in range in double precision.
        LineCase{"1E-400,-1E-50", 0, {0, -1E-50}, kNone, false, false, "1E-400"},
        LineCase{" 1 2 . 5 ,1E3,1.5E,2E+,-3e-1",
                 0,
                 {12.5, 1000, 1.5, 2, -0.3},
                 kNone,
                 false,
                 false,
                 " 1 2 . 5 "},
        LineCase{"123456789,1E39", 0, {123456789, 1E39}, kNone, false, false, "123456789"},
        // Every digit of a long field counts, and so does an exponent after them.
        LineCase{std::string(70, '0') + "5,1.5" + std::string(62, '0') + "E2",
                 0,
                 {5, 150},
                 kNone,
                 false,
                 false,
                 std::string(70, '0') + "5"}));

INSTANTIATE_TEST_SUITE_P(
    Registers, ParserCases,
    ::testing::Values(
        // An angle reference takes the degrees and two zeros.
        LineCase{"A5,1", 0, {12.5, 0, 0, 1}, kNone, false, false, "A5"},
        LineCase{
            "-A5,CA5,+A5", 0, {-12.5, 0, 0, -12.5, 0, 0, 12.5, 0, 0}, kNone, false, false, "-A5"},
        LineCase{"D3,+D3,-D3,CD3", 0, {100, 100, -100, -100}, kNone, false, false, "D3"},
        LineCase{"-D0", 0, {-0.0}, kNone, false, false, "-D0"},
        // The register number is read after as many characters as the field has marks.
        LineCase{"5A,A,D", 0, {7, 0, 0, 7, 0, 0, 0}, kNone, false, false, "5A"},
        // Lower-case letters name no register.
        LineCase{"a5,d3", 0, {0, 0}, kNone, false, false, "a5"},
        // Slot numbers round halves away from zero, but 99.4 is beyond the last slot before
        // rounding.
        LineCase{"A98.5,D98.6", 0, {3, 0, 0, 2.5}, kNone, false, false, "A98.5"},
        LineCase{"D99.4", 0, {}, kInvalid, false, false, "D99.4"},
        LineCase{"1,D100", 0, {}, kInvalid, false, false, "1"},
        LineCase{"A-1,", 0, {}, kInvalid, true, false, "A-1"},
        // An angle beyond single precision becomes an infinity of its sign there.
        LineCase{"A7,-A7", 0, {1E39, 0, 0, -1E39, 0, 0}, kNone, false, false, "A7"}));

INSTANTIATE_TEST_SUITE_P(
    Limit, ParserCases,
    ::testing::Values(
        LineCase{repeated("1", 300), 0, std::vector<double>(300, 1), kNone, false, false, "1"},
        LineCase{repeated("1", 301), 0, {}, kLimit, false, false, "1"},
        LineCase{"1", 299, {1}, kNone, false, false, "1"},
        LineCase{"1", 300, {}, kLimit, false, false, "1"},
        // An angle reference needs its three slots inside the limit.
        LineCase{"A5", 297, {12.5, 0, 0}, kNone, false, false, "A5"},
        LineCase{"A5", 298, {}, kLimit, false, false, "A5"},
        // A field holding both letters reads one distance, yet the limit counts three slots.
        LineCase{"1ID DATA", 297, {0}, kNone, false, false, "1ID DATA"},
        LineCase{"1ID DATA", 298, {}, kLimit, false, false, "1ID DATA"},
        LineCase{repeated("1", 296) + ",2A2,1ID DATA", 0, {}, kLimit, false, false, "1"},
        // The limit is checked before the register number.
        LineCase{"A100", 298, {}, kLimit, false, false, "A100"}));

// Lines of random number fields, usual ones and ones that go to the general reading (long
// fields, many places, exponents): every value is the standard conversion of its field, a
// negating "C" read as "-", to the bit, each in its own slot.
// The bits of a value of the kept precision, and of the standard conversion of a field to it.
auto bitsOf(Real v) {
  return std::bit_cast<std::conditional_t<kDoublePrecision, std::uint64_t, std::uint32_t>>(v);
}
auto standardConversionBits(const std::string& field) {
  if constexpr (kDoublePrecision) {
    return bitsOf(std::strtod(field.c_str(), nullptr));
  } else {
    return bitsOf(std::strtof(field.c_str(), nullptr));
  }
}

TEST(Parser, ReadsEveryNumberFieldAsTheStandardConversion) {
  std::mt19937_64 random(41);
  const Registers registers = testRegisters();
  for (int n = 0; n < 2000; ++n) {
    std::vector<std::string> fields;
    std::string line;
    for (int k = 0; k < 20; ++k) {
      std::string field;
      const int length = 1 + static_cast<int>(random() % 20);
      for (int d = 0; d < length; ++d)
        field += static_cast<char>('0' + random() % 10);
      if (random() % 3 != 0) field.insert(random() % (field.size() + 1), ".");
      if (random() % 8 == 0) field += "E" + std::to_string(static_cast<int>(random() % 81) - 40);
      if (random() % 3 == 0) field.insert(0, random() % 2 == 0 ? "-" : "C");
      line += (k ? "," : "") + field;
      fields.push_back(field);
    }
    EntryValues values{};
    EntryWholes wholes{};
    const EntryLine got = parseEntryLine(line, registers, values, wholes, 0);
    ASSERT_EQ(got.refusal, EntryRefusal::None) << line;
    ASSERT_EQ(got.count, 20) << line;
    for (size_t k = 0; k < fields.size(); ++k) {
      std::string standard = fields[k];
      if (standard.front() == 'C') standard.front() = '-';
      EXPECT_EQ(bitsOf(values[k + 1]), standardConversionBits(standard))
          << fields[k] << " in " << line;
      const bool digitsAlone = fields[k].find_first_not_of("0123456789") == std::string::npos;
      if (digitsAlone && std::strtod(fields[k].c_str(), nullptr) <= 16777216) {
        EXPECT_EQ(wholes[k + 1], std::stoi(fields[k])) << fields[k] << " in " << line;
      } else {
        EXPECT_EQ(wholes[k + 1], kNotPlainWhole) << fields[k] << " in " << line;
      }
    }
  }
}

// Beside each value the whole number of a field of digits alone, written in the value's own
// slot, also after values held before the line; every other field, register references and
// the fields the general reading takes included, hands on the mark of none.
TEST(Parser, HandsOnTheWholeNumberOfAFieldOfDigitsAlone) {
  constexpr int kNot = kNotPlainWhole;
  const struct {
    std::string line;
    int held;
    std::vector<int> wholes;
  } cases[] = {
      {"0,00,7,0012,1200,1201,9999,16777216,16777217",
       0,
       {0, 0, 7, 12, 1200, 1201, 9999, 16777216, kNot}},
      {"-3,+3,C3,3.,3.0,.3,1E1,3 , 3,-0",
       0,
       {kNot, kNot, kNot, kNot, kNot, kNot, kNot, kNot, kNot, kNot}},
      {"A5,D3,5,,4294968496", 0, {kNot, kNot, kNot, kNot, 5, kNot, kNot}},
      {std::string(70, '0') + "5,6", 0, {kNot, 6}},
      {"8,9/", 298, {8, 9}},
  };
  for (const auto& c : cases) {
    EntryValues values{};
    EntryWholes wholes{};
    wholes.fill(-12345);
    const EntryLine got = parseEntryLine(c.line, testRegisters(), values, wholes, c.held);
    ASSERT_EQ(got.count, c.held + static_cast<int>(c.wholes.size())) << c.line;
    for (size_t i = 0; i < c.wholes.size(); ++i) {
      EXPECT_EQ(wholes[static_cast<size_t>(c.held) + 1 + i], c.wholes[i])
          << c.line << ": value " << i + 1;
    }
    EXPECT_EQ(wholes[static_cast<size_t>(c.held)], -12345) << c.line << ": a value held before";
  }
}

// The rounding of a value to a whole number within a range, against std::round.
TEST(RoundedWhole, AgreesWithRoundingHalvesAwayFromZero) {
  const auto reference = [](double v, int lo, int hi) -> std::optional<int> {
    const double r = std::round(v);
    if (!(r >= lo && r <= hi)) return std::nullopt;
    return static_cast<int>(r);
  };
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr int kMost = std::numeric_limits<int>::max();
  constexpr int kLeast = std::numeric_limits<int>::min();
  std::vector<double> values = {0,
                                -0.0,
                                0.5,
                                -0.5,
                                1.5,
                                -1.5,
                                2.5,
                                -2.5,
                                0.49999999999999994,
                                -0.49999999999999994,
                                static_cast<double>(std::nextafter(0.5, 0.0)),
                                1199.5,
                                1200.4,
                                1200.5,
                                -0.4,
                                -0.6,
                                99.4,
                                1E30,
                                -1E30,
                                4503599627370497.0,
                                kInfinity,
                                -kInfinity,
                                std::numeric_limits<double>::quiet_NaN(),
                                kMost - 0.5,
                                kMost + 0.5,
                                kMost + 1.0,
                                kLeast - 0.5,
                                kLeast - 1.0,
                                kLeast + 0.5,
                                std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::denorm_min()};
  std::mt19937_64 random(3);
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::uniform_real_distribution<>(-1300, 1300)(random));
  for (int i = 0; i < 1300; ++i) {
    values.push_back(i + 0.5);
    values.push_back(-i - 0.5);
  }
  const std::vector<std::pair<int, int>> ranges = {{0, 1200}, {0, 99},         {1, 3},
                                                   {-10, 10}, {kLeast, kMost}, {5, 5}};
  for (const auto& [lo, hi] : ranges) {
    for (const double v : values) {
      EXPECT_EQ(roundedWhole(v, lo, hi), reference(v, lo, hi)) << v << " in " << lo << ".." << hi;
    }
  }
}

TEST(Parser, RefusalMessages) {
  EXPECT_EQ(refusalMessage(EntryRefusal::ExceedsLimit), "DATA EXCEEDS LIMIT");
  EXPECT_EQ(refusalMessage(EntryRefusal::InvalidData), "INVALID DATA");
}

}  // namespace
}  // namespace korvelin
