// Angles, directions and the shared geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/angles.hpp"
#include "core/errors.hpp"

namespace korvelin {
namespace {

constexpr double kDeg = kPi / 180;

// The comparisons are exact. The degree factor must come from the single division 180.0 / pi,
// because another route to it could differ in the last bit and fail.
TEST(Angles, PiIsTheSystemsDecimalValueInSinglePrecisionAndTheFullPiInDouble) {
  const double pi = kDoublePrecision ? std::numbers::pi : 3.1415926536;
  EXPECT_EQ(kPi, pi);
  EXPECT_EQ(kDegreesPerRadian, 180.0 / pi);
}

TEST(Angles, AzimuthFromDeltas) {
  struct Case {
    double dn, de, expected;
  };
  // North-west stays negative: deltas 1,-1 give -pi/4 and not 7 pi/4, while due west gives 3 pi/2.
  // Two zero deltas give the same 3 pi/2 as due west.
  for (const Case& c :
       {Case{1, 0, 0}, Case{0, 1, kPi / 2}, Case{-1, 0, kPi}, Case{0, -1, 3 * kPi / 2},
        Case{0, 0, 3 * kPi / 2}, Case{1, -1, -kPi / 4}, Case{-1, -1, 5 * kPi / 4}}) {
    EXPECT_NEAR(AzimuthFromDeltas(c.dn, c.de).rad, c.expected, 1e-10) << c.dn << "," << c.de;
  }
}

TEST(Angles, AngleToDMS) {
  struct Case {
    double rad;
    Dms expected;
  };
  const double shortOf360 = (360 - 0.3 / 3600) * kDeg;
  // Negative angles gain a full turn, so -45 becomes 315, but a full turn stays 360 and does not
  // fall to 0. Rounding the seconds must carry: 10 59 59.6 becomes 11 0 0, and 0.3 seconds short
  // of 360 becomes 360 0 0.
  for (const Case& c :
       {Case{-kPi / 4, {315, 0, 0}}, Case{2 * kPi, {360, 0, 0}}, Case{shortOf360, {360, 0, 0}},
        Case{45.5 * kDeg, {45, 30, 0}}, Case{1e-9, {0, 0, 0}},
        Case{(10 + 59.0 / 60 + 59.6 / 3600) * kDeg, {11, 0, 0}}}) {
    const Dms d = AngleToDMS(Angle{c.rad});
    EXPECT_EQ(d.deg, c.expected.deg) << c.rad;
    EXPECT_EQ(d.min, c.expected.min) << c.rad;
    EXPECT_NEAR(d.sec, c.expected.sec, 1e-3) << c.rad;
  }
}

TEST(Angles, AzimuthToBearing) {
  struct Case {
    double deg;
    int quadrant;
    Dms expected;
  };
  // Each axis belongs to the quadrant that ends there: 90 to 1, 180 to 2, 270 to 3 and 360 to 4,
  // leaving quadrant 0 for azimuth 0 alone.
  for (const Case& c : {Case{0, 0, {0, 0, 0}}, Case{90, 1, {90, 0, 0}}, Case{180, 2, {0, 0, 0}},
                        Case{270, 3, {90, 0, 0}}, Case{360, 4, {0, 0, 0}}, Case{-45, 4, {45, 0, 0}},
                        Case{135, 2, {45, 0, 0}}, Case{30.25, 1, {30, 15, 0}}}) {
    const Bearing b = AzimuthToBearing(Azimuth{c.deg * kDeg});
    EXPECT_EQ(b.quadrant, c.quadrant) << c.deg;
    EXPECT_EQ(b.angle.deg, c.expected.deg) << c.deg;
    EXPECT_EQ(b.angle.min, c.expected.min) << c.deg;
    EXPECT_NEAR(b.angle.sec, c.expected.sec, 1e-3) << c.deg;
  }
}

TEST(Angles, DMSToAngleSignRule) {
  // A minus on the minutes makes the whole angle negative, so 10 -30 0 is -10.5 and not 9.5.
  EXPECT_NEAR(DMSToAngle({10, -30, 0}).degrees(), -10.5, 1e-6);
  // Negative zero does not count as a minus sign.
  EXPECT_NEAR(DMSToAngle({-0.0f, 30, 0}).degrees(), 0.5, 1e-6);
  // The sum is in the kept precision: 359 59 59 is the value nearest to its decimal degrees.
  EXPECT_EQ(DMSToAngle({359, 59, 59}).rad,
            static_cast<double>(Real{59} / Real{60} + Real{59} / Real{3600} + Real{359}) /
                kDegreesPerRadian);
}

TEST(Angles, BearingToAzimuthByQuadrant) {
  // Quadrant 2 gives 180 - 30, quadrant 3 gives 180 + 30 and quadrant 4 gives 360 - 30. The other
  // numbers tried, 0, 1 and 5, return the bearing's angle unchanged.
  for (const auto& [q, deg] :
       {std::pair{2, 150.0}, {3, 210.0}, {4, 330.0}, {5, 30.0}, {0, 30.0}, {1, 30.0}}) {
    EXPECT_NEAR(BearingToAzimuth(q, {30, 0, 0}).degrees(), deg, 1e-5) << q;
  }
}

TEST(Angles, DirectionLetters) {
  // There is no tolerance around zero: -1e-9 is already west, while an exact zero counts as north
  // or east.
  const auto l = DirectionLettersOf(0, -1e-9);
  EXPECT_EQ(l.north, "N");
  EXPECT_EQ(l.east, "W");
  EXPECT_EQ(DirectionLettersOf(-1, 0).north, "S");
  EXPECT_EQ(DirectionLettersOf(-1, 0).east, "E");
}

TEST(Angles, IntersectSlopeLines) {
  // The diagonals of the square 0,0 - 100,100 meet at its centre.
  const Point p = IntersectSlopeLines({0, 0}, SlopeBetween({0, 0}, {100, 100}), {0, 100},
                                      SlopeBetween({0, 100}, {100, 0}));
  EXPECT_NEAR(p.north, 50, 1e-9);
  EXPECT_NEAR(p.east, 50, 1e-9);
  // An east-west line meets a north-south line at the latter's east.
  const Point q = IntersectSlopeLines({20, 0}, SlopeBetween({20, 0}, {20, 100}), {0, 30},
                                      SlopeBetween({0, 30}, {100, 30}));
  EXPECT_NEAR(q.north, 20, 1e-6);
  EXPECT_NEAR(q.east, 30, 1e-6);
  // Equal slopes with different starts are parallel lines, which have no common point to return.
  EXPECT_THROW(IntersectSlopeLines({0, 0}, 1, {0, 5}, 1), ArithmeticFault);
}

}  // namespace
}  // namespace korvelin
