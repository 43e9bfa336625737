// The line parser of a data entry: one line and the registers in, the values or a refusal out.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/data_entry_parser.hpp"

namespace korvelin {

void PrintTo(EntryRefusal r, std::ostream* os) {
  *os << (r == EntryRefusal::None ? std::string_view("accepted") : refusalMessage(r));
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct LineCase {
  std::string line;
  int held = 0;              // values the entry holds before the line
  std::vector<float> added;  // the values the line adds (compared bit for bit)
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
  r.setDistance(99, 2.5f);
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
  const EntryLine got = parseEntryLine(c.line, testRegisters(), values, c.held);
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
  for (size_t i = 0; i < c.added.size(); ++i) {
    const float v = values[static_cast<size_t>(c.held) + 1 + i];
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.added[i]))
        << where << ": value " << i + 1 << " is " << v << ", expected " << c.added[i];
  }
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
        LineCase{"-.5,+3,abc,7x,-", 0, {-0.5f, 3, 0, 7, 0}, kNone, false, false, "-.5"},
        LineCase{" 1 2 . 5 ,1E3,1.5E,2E+,-3e-1",
                 0,
                 {12.5f, 1000, 1.5f, 2, -0.3f},
                 kNone,
                 false,
                 false,
                 " 1 2 . 5 "},
        LineCase{"123456789,1E39", 0, {123456792.0f, kInf}, kNone, false, false, "123456789"},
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
        LineCase{"A5,1", 0, {12.5f, 0, 0, 1}, kNone, false, false, "A5"},
        LineCase{"-A5,CA5,+A5",
                 0,
                 {-12.5f, 0, 0, -12.5f, 0, 0, 12.5f, 0, 0},
                 kNone,
                 false,
                 false,
                 "-A5"},
        LineCase{"D3,+D3,-D3,CD3", 0, {100, 100, -100, -100}, kNone, false, false, "D3"},
        LineCase{"-D0", 0, {-0.0f}, kNone, false, false, "-D0"},
        // The register number is read after as many characters as the field has marks.
        LineCase{"5A,A,D", 0, {7, 0, 0, 7, 0, 0, 0}, kNone, false, false, "5A"},
        // Lower-case letters name no register.
        LineCase{"a5,d3", 0, {0, 0}, kNone, false, false, "a5"},
        // Slot numbers round halves away from zero, but 99.4 is beyond the last slot before
        // rounding.
        LineCase{"A98.5,D98.6", 0, {3, 0, 0, 2.5f}, kNone, false, false, "A98.5"},
        LineCase{"D99.4", 0, {}, kInvalid, false, false, "D99.4"},
        LineCase{"1,D100", 0, {}, kInvalid, false, false, "1"},
        LineCase{"A-1,", 0, {}, kInvalid, true, false, "A-1"},
        // An angle beyond single precision becomes an infinity of its sign.
        LineCase{"A7,-A7", 0, {kInf, 0, 0, -kInf, 0, 0}, kNone, false, false, "A7"}));

INSTANTIATE_TEST_SUITE_P(
    Limit, ParserCases,
    ::testing::Values(
        LineCase{repeated("1", 300), 0, std::vector<float>(300, 1), kNone, false, false, "1"},
        LineCase{repeated("1", 301), 0, {}, kLimit, false, false, "1"},
        LineCase{"1", 299, {1}, kNone, false, false, "1"},
        LineCase{"1", 300, {}, kLimit, false, false, "1"},
        // An angle reference needs its three slots inside the limit.
        LineCase{"A5", 297, {12.5f, 0, 0}, kNone, false, false, "A5"},
        LineCase{"A5", 298, {}, kLimit, false, false, "A5"},
        // A field holding both letters reads one distance, yet the limit counts three slots.
        LineCase{"1ID DATA", 297, {0}, kNone, false, false, "1ID DATA"},
        LineCase{"1ID DATA", 298, {}, kLimit, false, false, "1ID DATA"},
        LineCase{repeated("1", 296) + ",2A2,1ID DATA", 0, {}, kLimit, false, false, "1"},
        // The limit is checked before the register number.
        LineCase{"A100", 298, {}, kLimit, false, false, "A100"}));

TEST(Parser, RefusalMessages) {
  EXPECT_EQ(refusalMessage(EntryRefusal::ExceedsLimit), "DATA EXCEEDS LIMIT");
  EXPECT_EQ(refusalMessage(EntryRefusal::InvalidData), "INVALID DATA");
}

}  // namespace
}  // namespace korvelin
