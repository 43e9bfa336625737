// Elementary coordinate geometry: the perpendicular foot, the side of a line, single-precision
// distances, and what the register commands store.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "cogo/commands.hpp"
#include "core/line_geometry.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

// One line through a and b, a point c off or on it, and the foot expected on that line.
// Coordinates are given north first, then east.
struct FootCase {
  const char* name;
  Point a, b, c;
  Point foot;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FootCase; without it a failure would print the struct's raw bytes.
void PrintTo(const FootCase& k, std::ostream* os) { *os << k.name; }

class PerpendicularFootCases : public ::testing::TestWithParam<FootCase> {};

TEST_P(PerpendicularFootCases, FootLiesOnTheLineSquareToIt) {
  const FootCase& k = GetParam();
  const Point f = PerpendicularFoot(k.a, k.b, k.c);
  EXPECT_NEAR(f.north, k.foot.north, 1E-9) << k.name;
  EXPECT_NEAR(f.east, k.foot.east, 1E-9) << k.name;
}

// Worked for three-four-five: the line's direction is (0.6, 0.8), and c at (50, 0) projects 50 x
// 0.6 = 30 along it, giving (18, 24). With c at (-50, 0) the projection is -30, so the foot falls
// before a and is not held to the segment.
INSTANTIATE_TEST_SUITE_P(
    Lines, PerpendicularFootCases,
    ::testing::Values(FootCase{"diagonal", {0, 0}, {100, 100}, {0, 100}, {50, 50}},
                      FootCase{"diagonal taken backwards", {100, 100}, {0, 0}, {0, 100}, {50, 50}},
                      FootCase{"three-four-five", {0, 0}, {30, 40}, {50, 0}, {18, 24}},
                      FootCase{"beyond the line's ends", {0, 0}, {30, 40}, {-50, 0}, {-18, -24}},
                      FootCase{"east-west", {0, 0}, {0, 100}, {100, 100}, {0, 100}},
                      FootCase{
                          "north-south", {1000, 2000}, {1100, 2000}, {1050, 2300}, {1050, 2000}},
                      FootCase{"north-south, southward", {50, 0}, {0, 0}, {50, 200}, {50, 0}},
                      FootCase{"point on the line", {0, 0}, {100, 100}, {25, 25}, {25, 25}},
                      // The east difference is so small that the perpendicular slope overflows.
                      FootCase{"all but north-south", {0, 0}, {1, 1E-310}, {5, 7}, {5, 0}}),
    [](const ::testing::TestParamInfo<FootCase>& test) {
      // GoogleTest accepts only letters, digits and underscores here and needs unique names, so
      // two cases must not differ in punctuation alone. "east-west" becomes "east_west".
      std::string name;
      for (const char* p = test.param.name; *p; ++p) {
        // The cast matters because isalnum is undefined for negative char values.
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      }
      return name;
    });

TEST(PerpendicularFoot, NorthSouthLineGivesThePointsNorthExactly) {
  // Compared with no tolerance: the foot must take its north from the point and its east from the
  // line unchanged, with no rounding from a slope calculation.
  const Point f = PerpendicularFoot({1000.1, 20.3}, {999.7, 20.3}, {1234.567, -8.9});
  EXPECT_EQ(f.north, 1234.567);
  EXPECT_EQ(f.east, 20.3);
}

TEST(PerpendicularFoot, CoincidentLinePointsHaveNoSolution) {
  EXPECT_THROW(PerpendicularFoot({5, 5}, {5, 5}, {0, 10}), ArithmeticFault);
}

TEST(SideOfLine, PositiveOnTheRightSeenFromTheFirstPoint) {
  const Point a{0, 0};
  const Point b{100, 0};  // due north
  EXPECT_GT(SideOfLine(a, b, {50, 10}), 0);
  EXPECT_LT(SideOfLine(a, b, {50, -10}), 0);
  // Swapping the ends turns the view round, so the same point changes sign. The next check lies
  // beyond b, on the line's extension, and still counts as on the line.
  EXPECT_LT(SideOfLine(b, a, {50, 10}), 0);
  EXPECT_EQ(SideOfLine(a, b, {200, 0}), 0);
}

TEST(ToKept, RoundsAndRefusesWhatTheKeptPrecisionCannotHold) {
  // Single precision rounds to the nearest float; double precision keeps every digit.
  EXPECT_EQ(toKept(100000.00859375), kDoublePrecision ? 100000.00859375 : 100000.0078125);
  EXPECT_EQ(toKept(-2.5), -2.5);
  // The limit itself is accepted, with either sign.
  EXPECT_EQ(toKept(kLargestKept), kLargestKept);
  EXPECT_EQ(toKept(-kLargestKept), -kLargestKept);
  EXPECT_THROW(toKept(kLargestKept * 2), ArithmeticFault);  // an infinity in double precision
  EXPECT_THROW(toKept(std::nan("")), ArithmeticFault);
}

// Registers keep the unreduced values; the commands print them reduced.
struct RegisterFixture : testing::SessionFixture {
  // The text is the input the commands read. Seen from point 1, point 2 lies 100 north, point 3
  // 100 east, and point 4 100 north and 100 west.
  explicit RegisterFixture(const std::string& lines) : SessionFixture(lines) {
    session.points.set(1, {1000, 1000});
    session.points.set(2, {1100, 1000});
    session.points.set(3, {1000, 1100});
    session.points.set(4, {1100, 900});
  }
};

TEST(RegisterCommands, AngleAndAzimuthAreStoredUnreduced) {
  // Each handler takes its own line, so the calls must follow this order. At point 1, turning from
  // point 3 (azimuth 90) to point 2 (azimuth 0) gives -90, not 270; point 4 lies at -45, not 315.
  RegisterFixture f("5,1,3,2\n6,1,4\n");
  handleAng(f.session);
  handleAzm(f.session);
  EXPECT_NEAR(f.session.registers.angle(5), -90, 1E-9);
  EXPECT_NEAR(f.session.registers.angle(6), -45, 1E-9);
}

TEST(RegisterCommands, BadRegisterKeepsTheGroupsBeforeIt) {
  // Groups are register, from, to. Register -1 is refused after 7 and 8 are stored, and the same
  // call then reads the second line for register 9.
  RegisterFixture f("7,1,2,8,1,3,-1,1,4\n9,1,4\n");
  handleDis(f.session);
  EXPECT_EQ(f.session.registers.distance(7), 100.0f);
  EXPECT_EQ(f.session.registers.distance(8), 100.0f);
  EXPECT_EQ(f.session.registers.distance(9), static_cast<Real>(100 * std::sqrt(2.0)));
  EXPECT_NE(f.screenText().find("INVALID DATA"), std::string::npos);
}

TEST(RegisterCommands, EmptyPointInALaterGroupStoresNothing) {
  // Unlike a bad register, an undefined point in the second group also keeps the first from being
  // stored, so register 7 still holds 0. The Q answers the prompt that comes after the message.
  RegisterFixture f("7,1,2,8,1,12\nQ\n");
  handleDis(f.session);
  EXPECT_EQ(f.session.registers.distance(7), 0.0f);
  EXPECT_NE(f.screenText().find("POINT 12 IS UNDEFINED"), std::string::npos);
}

}  // namespace
}  // namespace korvelin
