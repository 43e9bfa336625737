// The data entry of a session: lines read and echoed, continuation, the repeat request,
// refused lines reported and replaced, and the checks of the values.

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/precision.hpp"
#include "loop/data_entry.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

struct EntryCase {
  std::string lines;  // keyboard lines, each ended by "\n"
  std::vector<float> values;
  int repeatRequest;
  std::string firstField;
};

class DataEntryCases : public ::testing::TestWithParam<EntryCase> {};

TEST_P(DataEntryCases, ValuesCountRepeatAndFirstField) {
  const EntryCase& c = GetParam();
  testing::SessionFixture f(c.lines);
  f.session.registers.setAngle(5, 12.5);
  f.session.registers.setDistance(3, 100);
  f.session.registers.setAngle(0, 7);
  readDataEntry(f.session);
  const DataEntry& e = f.session.entry;
  ASSERT_EQ(e.count(), static_cast<int>(c.values.size())) << c.lines;
  for (int i = 1; i <= e.count(); ++i)
    EXPECT_EQ(e.value(i), c.values[i - 1]) << c.lines << i;
  EXPECT_EQ(f.session.loop.repeatRequest, c.repeatRequest) << c.lines;
  EXPECT_EQ(e.firstField(), c.firstField) << c.lines;
}

// The reading of single lines is tested with the line parser; these are the entries of the
// session: lines joined by continuation, the session's registers, the repeat request set on
// the loop, and refused lines replaced.
INSTANTIATE_TEST_SUITE_P(
    Lines, DataEntryCases,
    ::testing::Values(
        EntryCase{"1,2\n", {1, 2}, 1, "1"}, EntryCase{"1,2,\n3\n", {1, 2, 3}, 1, "3"},
        EntryCase{"1,2,\n\n", {1, 2}, 1, "1"}, EntryCase{",\n5\n", {0, 5}, 1, "5"},
        EntryCase{"1,\n2,\n3/\n", {1, 2, 3}, 2, "3"}, EntryCase{"1,2/\n", {1, 2}, 2, "1"},
        EntryCase{"/\n", {0}, 2, ""}, EntryCase{"A5\n", {12.5f, 0, 0}, 1, "A5"},
        EntryCase{"CA5,1\n", {-12.5f, 0, 0, 1}, 1, "CA5"}, EntryCase{"-D3\n", {-100}, 1, "-D3"},
        EntryCase{"A0\n", {7, 0, 0}, 1, "A0"},
        // A rejected line's repeat request and first field give way to the replacement's.
        EntryCase{"A100,1/\n4,5\n", {4, 5}, 1, "4"},
        EntryCase{"1,2,\nA100\n3\n", {1, 2, 3}, 1, "3"},
        EntryCase{"1,2/,\n7,A100/\n\n", {1, 2}, 1, "1"}));

TEST(DataEntry, QuitAnswerIsExactlyUpperCaseQ) {
  for (const auto& [line, quit] : std::vector<std::pair<std::string, bool>>{{"Q\n", true},
                                                                            {"Q,5\n", true},
                                                                            {" Q\n", false},
                                                                            {"q\n", false},
                                                                            {"QQ\n", false},
                                                                            {"1,\nQ\n", true}}) {
    testing::SessionFixture f(line);
    readDataEntry(f.session);
    EXPECT_EQ(f.session.entry.isQuit(), quit) << line;
  }
}

std::string repeated(const std::string& field, int n) {
  std::string line;
  for (int i = 0; i < n; ++i)
    line += (i ? "," : "") + field;
  return line;
}

TEST(DataEntry, ThreeHundredValuesFitAndTheNextIsRefused) {
  testing::SessionFixture f(repeated("1", 300) + "\n");
  readDataEntry(f.session);
  EXPECT_EQ(f.session.entry.count(), 300);

  testing::SessionFixture over(repeated("1", 301) + "\n2\n");
  readDataEntry(over.session);
  EXPECT_EQ(over.session.entry.count(), 1);
  EXPECT_NE(over.screenText().find("DATA EXCEEDS LIMIT"), std::string::npos);
}

TEST(DataEntry, AngleReferenceNeedsThreeSlots) {
  // An angle reference starting at value 299 would need values 299 to 301.
  testing::SessionFixture f(repeated("1", 298) + ",A1\n" + repeated("1", 297) + ",A1\n");
  readDataEntry(f.session);
  EXPECT_EQ(f.session.entry.count(), 300);
  EXPECT_NE(f.screenText().find("DATA EXCEEDS LIMIT"), std::string::npos);
}

TEST(DataEntry, RegisterOutOfRangeReadsAReplacementLine) {
  testing::SessionFixture f("A100\n-D1\n");
  readDataEntry(f.session);
  EXPECT_EQ(f.session.entry.count(), 1);
  EXPECT_EQ(f.screenText().rfind("?A100\nINVALID DATA\n?-D1\n", 0), 0u);
}

TEST(DataEntry, WholeNumbersAreRangeChecked) {
  testing::SessionFixture f("1200.4,-0.4,1200.5,1E30,-1E30,2.5,-2.5,1E39\n");
  readDataEntry(f.session);
  const DataEntry& e = f.session.entry;
  EXPECT_EQ(e.point(1), 1200);
  EXPECT_EQ(e.point(2), 0);
  EXPECT_THROW(e.point(3), InvalidData);
  EXPECT_THROW(e.point(4), InvalidData);
  EXPECT_THROW(e.point(5), InvalidData);
  EXPECT_EQ(e.whole(6, -10, 10), 3);
  EXPECT_EQ(e.whole(7, -10, 10), -3);
  EXPECT_THROW(e.whole(8, -10, 10), InvalidData);  // overflows single precision
}

// A session on a store of points 0 to `highest` (--points=N), fed `lines`.
struct StoreSession {
  StoreSession(const std::string& lines, int highest)
      : in(lines),
        keyboard(in),
        console(keyboard, out, Console::Mode::Plain),
        session(console, highest) {}
  std::istringstream in;
  std::ostringstream out;
  StreamKeyboard keyboard;
  Console console;
  Session session;
};

// A point number on both sides of each boundary of the store (0, its highest point, the
// default's and --points=9999's), typed as digits alone (which go by the whole number read
// beside the value), and with leading zeros, places, signs, exponents, blanks and too many
// digits (which go by the value): rounded halves away from zero, refused outside the store.
TEST(DataEntry, PointNumbersAtTheEdgesOfTheStore) {
  constexpr int kRefused = -1;
  const struct {
    std::string field;
    int in1200;  // the point number in a store of 1200 points, or kRefused
    int in9999;
  } cases[] = {
      {"0", 0, 0},
      {"000", 0, 0},
      {"-0", 0, 0},
      {"1", 1, 1},
      {"1199", 1199, 1199},
      {"1200", 1200, 1200},
      {"001200", 1200, 1200},
      {"1201", kRefused, 1201},
      {"9999", kRefused, 9999},
      {"10000", kRefused, kRefused},
      {"16777216", kRefused, kRefused},
      {"16777217", kRefused, kRefused},
      {"2147483648", kRefused, kRefused},
      // 2^32 + 1200: a whole number cut to 32 bits would be point 1200.
      {"4294968496", kRefused, kRefused},
      {"123456789012345", kRefused, kRefused},
      {"99999999999999999999", kRefused, kRefused},
      {std::string(70, '0') + "1200", 1200, 1200},
      {"1200.4", 1200, 1200},
      {"1200.5", kRefused, 1201},
      {"1199.5", 1200, 1200},
      {"9999.4", kRefused, 9999},
      {"9999.5", kRefused, kRefused},
      {"12.5", 13, 13},
      {"0.4", 0, 0},
      {"0.5", 1, 1},
      {"-0.4", 0, 0},
      {"-0.5", kRefused, kRefused},
      {"-1", kRefused, kRefused},
      {"C1", kRefused, kRefused},
      {"C0", 0, 0},
      {"+5", 5, 5},
      {"1E2", 100, 100},
      {"1.2E3", 1200, 1200},
      {"12005E-1", kRefused, 1201},
      {"1E4", kRefused, kRefused},
      {" 5", 5, 5},
      {"5 ", 5, 5},
      {"1 2 0 0", 1200, 1200},
      {"D3", 100, 100},
      {"-D3", kRefused, kRefused},
  };
  std::string line;
  for (const auto& c : cases)
    line += (line.empty() ? "" : ",") + c.field;
  for (const int highest : {1200, 9999}) {
    StoreSession f(line + "\n", highest);
    f.session.registers.setDistance(3, 100);
    readDataEntry(f.session);
    const DataEntry& e = f.session.entry;
    ASSERT_EQ(e.count(), static_cast<int>(std::size(cases)));
    EXPECT_EQ(e.highestPoint(), highest);
    for (int i = 1; i <= e.count(); ++i) {
      const auto& c = cases[i - 1];
      const int expected = highest == 1200 ? c.in1200 : c.in9999;
      if (expected == kRefused) {
        EXPECT_THROW(e.point(i), InvalidData) << c.field << " in a store of " << highest;
      } else {
        EXPECT_EQ(e.point(i), expected) << c.field << " in a store of " << highest;
      }
    }
  }
}

// The values are looked at once for one that is not a finite number: an entry holding one,
// on any of its lines, is refused; a refused line's values count for nothing.
TEST(DataEntry, ValuesThatAreNotFiniteAreRefused) {
  const struct {
    std::string lines;
    bool finite;
    bool finiteInDouble;
  } cases[] = {
      {"1,2.5,-3,1E38\n", true, true},
      {"1E39\n", false, true},
      {"-1E39,5\n", false, true},
      {"1E400\n", false, false},
      {"1,-1E400\n", false, false},
      // The angle register 7 holds 1E39: beyond single precision only.
      {"A7\n", false, true},
      {"1,\n1E39\n", false, true},
      {"1E39,\n1\n", false, true},
      {"1E400,A100\n1,2\n", true, true},
      {"1E400,1,D100/\n1E400\n", false, false},
      {"\n", true, true},
  };
  for (const auto& c : cases) {
    testing::SessionFixture f(c.lines);
    f.session.registers.setAngle(7, 1e39);
    readDataEntry(f.session);
    if (kDoublePrecision ? c.finiteInDouble : c.finite) {
      EXPECT_NO_THROW(f.session.entry.expectFinite()) << c.lines;
    } else {
      EXPECT_THROW(f.session.entry.expectFinite(), InvalidData) << c.lines;
    }
  }
}

// Each entry starts afresh: the lines, the first field and the finite check of the entry
// before it (of several lines, one not finite) leave nothing behind; the values read again
// in double precision are those of the entry's own lines, one or several.
TEST(DataEntry, EachEntryStartsAfresh) {
  testing::SessionFixture f("1E400,\nQ\n1.000125,0.99992783\n7,\n\n0.1,\n0.2\n");
  readDataEntry(f.session);
  const DataEntry& e = f.session.entry;
  EXPECT_TRUE(e.isQuit());
  EXPECT_THROW(e.expectFinite(), InvalidData);

  readDataEntry(f.session);
  EXPECT_FALSE(e.isQuit());
  EXPECT_EQ(e.firstField(), "1.000125");
  EXPECT_NO_THROW(e.expectFinite());
  PreciseEntryValues precise = e.preciseValues(f.session.registers);
  EXPECT_EQ(precise[1], 1.000125);
  EXPECT_EQ(precise[2], 0.99992783);

  readDataEntry(f.session);
  EXPECT_EQ(e.count(), 1);
  EXPECT_EQ(e.firstField(), "7");
  precise = e.preciseValues(f.session.registers);
  EXPECT_EQ(precise[1], 7);
  EXPECT_EQ(precise[2], 0);

  readDataEntry(f.session);
  EXPECT_EQ(e.firstField(), "0.2");
  precise = e.preciseValues(f.session.registers);
  EXPECT_EQ(precise[1], 0.1);
  EXPECT_EQ(precise[2], 0.2);
}

}  // namespace
}  // namespace korvelin
