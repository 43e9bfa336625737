// The data entry of a session: lines read and echoed, continuation, the repeat request,
// refused lines reported and replaced, and the checks of the values.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loop/data_entry.hpp"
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

}  // namespace
}  // namespace korvelin
