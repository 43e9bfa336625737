// Geometry of the intersection and arc commands, checked against figures worked by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/circle_geometry.hpp"

namespace korvelin {
namespace {

constexpr double kTol = 1E-9;

void expectPoint(const std::optional<Point>& got, Point want, const std::string& what) {
  ASSERT_TRUE(got.has_value()) << what;
  EXPECT_NEAR(got->north, want.north, kTol) << what;
  EXPECT_NEAR(got->east, want.east, kTol) << what;
}

Azimuth degrees(double d) { return Azimuth{Angle::fromDegrees(d).rad}; }

TEST(LinesParallel, SlopesOfParallelLinesThatTheFormulasMakeDiffer) {
  struct Case {
    const char* what;
    double m1, m2;
    bool parallel;
  };
  const Point o{0, 0};
  const std::vector<Case> cases = {
      {"equal slopes", 1, 1, true},
      {"two north-south lines", 0, 0, true},
      {"east-west lines of different lengths", SlopeBetween(o, {0, 100}),
       SlopeBetween({10, 0}, {10, 50}), true},
      {"east-west lines run opposite ways", SlopeBetween(o, {0, 100}),
       SlopeBetween({10, 100}, {10, 0}), true},
      {"azimuth 0 and its reverse", SlopeOf(degrees(0)), SlopeOf(degrees(180)), true},
      {"azimuth 90 and its reverse", SlopeOf(degrees(90)), SlopeOf(degrees(270)), true},
      {"azimuth 45 and its reverse", SlopeOf(degrees(45)), SlopeOf(degrees(225)), true},
      {"one second apart", SlopeOf(degrees(45)), SlopeOf(degrees(45 + 1 / 3600.0)), false},
      {"one second off east-west", SlopeOf(degrees(90)), SlopeOf(degrees(90 + 1 / 3600.0)), false},
      {"east-west and north-south", SlopeBetween(o, {0, 100}), 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LinesParallel(c.m1, c.m2), c.parallel) << c.what;
}

TEST(IntersectLines, EastWestLineMeetsNorthSouthLineExactly) {
  const auto x = IntersectLines({40, 0}, SlopeBetween({40, 0}, {40, 100}), {0, 30},
                                SlopeBetween({0, 30}, {100, 30}));
  expectPoint(x, {40, 30}, "crossing");
  EXPECT_FALSE(IntersectLines({0, 0}, 1, {0, 10}, 1).has_value());
}

TEST(IntersectCircles, RightLeftTouchingAndApart) {
  struct Case {
    const char* what;
    Point c1;
    float r1;
    Point c2;
    float r2;
    Side side;
    std::optional<Point> want;
  };
  const Point a{0, 0};
  const Point b{0, 60};
  const Side right = Side::Right;
  const Side left = Side::Left;
  const std::vector<Case> cases = {
      {"right of the centre line", a, 50, b, 50, right, Point{-40, 30}},
      {"left of the centre line", a, 50, b, 50, left, Point{40, 30}},
      {"unequal radii, right", a, 50, {100, 40}, 70, right, Point{30, 40}},
      {"touching from outside", a, 30, b, 30, right, Point{0, 30}},
      {"first circle inside, touching", a, 10, b, 70, right, Point{0, -10}},
      {"second circle inside, touching", a, 70, b, 10, left, Point{0, 70}},
      {"too far apart", a, 10, b, 10, right, std::nullopt},
      {"second inside first", a, 100, b, 10, right, std::nullopt},
      {"zero radius on the other circle", a, 0, b, 60, right, std::nullopt},
      {"coincident centres, equal radii", a, 10, a, 10, right, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = IntersectCircles(c.c1, c.r1, c.c2, c.r2, c.side);
    if (c.want) {
      expectPoint(got, *c.want, c.what);
    } else {
      EXPECT_FALSE(got.has_value()) << c.what;
    }
  }
}

TEST(IntersectCircleLine, CrossingsAheadAndBehind) {
  const Point centre{0, 105};
  // Northward line through N 0 E 100: crossings at N 12 and N -12.
  auto x = IntersectCircleLine(centre, 13, {0, 100}, AzimuthFromDeltas(100, 0));
  ASSERT_TRUE(x.has_value());
  expectPoint(x->ahead, {12, 100}, "ahead");
  expectPoint(x->behind, {-12, 100}, "behind");
  // The same line run southward swaps them.
  x = IntersectCircleLine(centre, 13, {0, 100}, degrees(180));
  ASSERT_TRUE(x.has_value());
  EXPECT_NEAR(x->ahead.north, -12, 1E-6);
  EXPECT_NEAR(x->behind.north, 12, 1E-6);
  // An east-west line that passes through the centre, from far west of it.
  x = IntersectCircleLine(centre, 13, {0, -500}, AzimuthFromDeltas(0, 1));
  ASSERT_TRUE(x.has_value());
  EXPECT_NEAR(x->ahead.east, 118, 1E-6);
  EXPECT_NEAR(x->behind.east, 92, 1E-6);
  // A line along east 92 touches the circle at N 0 E 92. (The sine q comes out as exactly 1
  // only when the figures are exact; elsewhere rounding decides whether a touching line meets.)
  x = IntersectCircleLine(centre, 13, {0, 92}, degrees(180));
  ASSERT_TRUE(x.has_value());
  expectPoint(x->ahead, {0, 92}, "touching");
  expectPoint(x->behind, {0, 92}, "touching");

  EXPECT_FALSE(IntersectCircleLine(centre, 4.9f, {0, 100}, degrees(0)).has_value());
  EXPECT_FALSE(IntersectCircleLine(centre, 0, {0, 105}, degrees(0)).has_value());
}

TEST(NearerCrossing, StrictlyNearerBehindWinsTiesKeepAhead) {
  const LineCircleCrossing x{{12, 100}, {-12, 100}};
  expectPoint(NearerCrossing(x, {-20, 100}), {-12, 100}, "behind is nearer");
  expectPoint(NearerCrossing(x, {20, 100}), {12, 100}, "ahead is nearer");
  expectPoint(NearerCrossing(x, {0, 0}), {12, 100}, "equal distances");
  // The near point moved south from the origin by m: the crossing behind comes nearer by
  // 24 m / 100.7. Moved by a quarter of the same-distance margin the two distances still count
  // as equal; moved by the margin and 0.005 more, the one behind is nearer by 0.0013 or more.
  expectPoint(NearerCrossing(x, {toKept(-kSameDistance / 4), 0}), {12, 100}, "within the margin");
  expectPoint(NearerCrossing(x, {toKept(-kSameDistance - 0.005), 0}), {-12, 100},
              "beyond the margin");
}

TEST(CommonTangent, TouchingPointsOfTheFourKinds) {
  struct Case {
    const char* what;
    Real r1, r2;
    Side side;
    TangentKind kind;
    Point t1, t2;
  };
  const Point c1{0, 0};
  const Point c2{0, 100};
  const double h = std::sqrt(96.0);
  const Side right = Side::Right;
  const Side left = Side::Left;
  const TangentKind external = TangentKind::External;
  const TangentKind internal = TangentKind::Internal;
  const std::vector<Case> cases = {
      {"internal, right", 10, 10, right, internal, {-h, 2}, {h, 98}},
      {"internal, left", 10, 10, left, internal, {h, 2}, {-h, 98}},
      {"external, right", 10, 10, right, external, {-10, 0}, {-10, 100}},
      {"external, left", 10, 10, left, external, {10, 0}, {10, 100}},
      {"circles touching from outside", 50, 50, right, internal, {0, 50}, {0, 50}},
  };
  for (const Case& c : cases) {
    const auto az = CommonTangentDirection(c1, c.r1, c2, c.r2, c.side, c.kind);
    ASSERT_TRUE(az.has_value()) << c.what;
    // Single-precision sine and cosine of the tangent's angle limit the agreement. The
    // touching points by their signed radii, as TAN takes them.
    const Point t1 = TouchingPoint(c1, c.r1 * signOf(c.side), *az);
    const Point t2 = TouchingPoint(c2, signOf(c.kind) * (c.r2 * signOf(c.side)), *az);
    EXPECT_NEAR(t1.north, c.t1.north, 1E-5) << c.what;
    EXPECT_NEAR(t1.east, c.t1.east, 1E-5) << c.what;
    EXPECT_NEAR(t2.north, c.t2.north, 1E-5) << c.what;
    EXPECT_NEAR(t2.east, c.t2.east, 1E-5) << c.what;
  }
  EXPECT_FALSE(CommonTangentDirection(c1, 60, c2, 50, right, internal).has_value())
      << "overlapping";
  EXPECT_FALSE(CommonTangentDirection(c1, 200, c2, 50, right, external).has_value())
      << "one inside";
  EXPECT_FALSE(CommonTangentDirection(c1, 10, c1, 20, right, external).has_value())
      << "same centre";
}

TEST(ArcAngles, MinorArcAndClockwiseSweep) {
  struct Case {
    double from, to;  // degrees
    double minor, clockwise;
  };
  const std::vector<Case> cases = {
      {0, 90, 90, 90},     {90, 0, 90, 270},    {-45, 45, 90, 90}, {45, -45, 90, 270},
      {10, 260, 110, 250}, {260, 10, 110, 110}, {30, 30, 0, 0},    {0, 180, 180, 180},
  };
  for (const Case& c : cases) {
    const Azimuth from = degrees(c.from);
    const Azimuth to = degrees(c.to);
    EXPECT_NEAR(MinorArcAngle(from, to).degrees(), c.minor, kTol) << c.from << " " << c.to;
    EXPECT_NEAR(ClockwiseSweep(from, to).degrees(), c.clockwise, kTol) << c.from << " " << c.to;
  }
}

// Two points of an arc agree on its radius up to the tolerance, their coordinates kept in the
// precision: just inside it they agree, just outside they differ.
TEST(ArcRadii, DifferJustBeyondTheTolerance) {
  const Point centre{0, 0};
  const Point first{0, 100};
  for (const double share : {0.99, 1.01}) {
    const Point second{toKept(100 + share * kRadiusTolerance), 0};
    EXPECT_EQ(RadiiOf(centre, first, second).differ(), share > 1) << share;
    EXPECT_EQ(RadiiOf(centre, second, first).differ(), share > 1) << share;
  }
}

TEST(ArcAngles, SegmentArea) {
  EXPECT_NEAR(SegmentArea(100, Angle{kPi / 2}), 2500 * (kPi - 2), 1E-7);
  EXPECT_NEAR(SegmentArea(10, Angle{kPi}), 50 * kPi, 1E-9);  // half the circle
  EXPECT_EQ(SegmentArea(10, Angle{0}), 0);
}

}  // namespace
}  // namespace korvelin
