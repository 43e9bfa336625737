// FIT's least-squares transformations and RES's resection, worked without a session on
// published examples and on figures moved or seen by construction, and whole sessions of both
// commands in the two precisions.

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <string>
#include <variant>
#include <vector>

#include "cogo/resection.hpp"
#include "points/best_fit.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

using testing::runSession;

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

double seconds(Angle a) { return a.degrees() * 3600; }

// ---------------------------------------------------------------------------------------------
// The best fit

// The published six-monument fit of an assumed-coordinate job to state plane (coordinates
// given there as easting, northing): scale 0.99999767, rotation -0 0 1 to the second,
// E' = 561684.477 + 0.999997669 e + 0.000003434 n, N' = 246411.178 - 0.000003434 e +
// 0.999997669 n, residuals of 11 dE -0.007 dN 0.007 and of 16 dE 0.009 dN 0.010, RMS 0.008,
// and two other points transformed: 231 (88568.240, 2281.760) -> (650252.518, 248692.628),
// 232 (88619.860, 3159.880) -> (650304.141, 249570.746).
std::vector<CommonPoint> publishedMonuments() {
  const auto at = [](double e, double n) { return Point{n, e}; };
  return {{at(91515.440, 2815.220), at(653199.720, 249226.070)},
          {at(90661.580, 1475.280), at(652345.850, 247886.150)},
          {at(84862.540, 3865.360), at(646546.830, 250276.240)},
          {at(91164.160, 4415.080), at(652848.440, 250825.940)},
          {at(86808.180, 347.660), at(648492.460, 246758.540)},
          {at(90050.240, 3525.120), at(651734.510, 249935.970)}};
}

TEST(BestFit, PublishedSimilarityOfSixMonuments) {
  const auto fit = fitTransformation(FitMode::Similarity, publishedMonuments());
  ASSERT_TRUE(fit);
  const PlaneTransformation& t = fit->transformation;
  EXPECT_NEAR(t.scale(), 0.99999767, 5E-9);
  EXPECT_EQ(std::lround(seconds(t.rotation())), -1);
  EXPECT_NEAR(t.a, 0.999997669, 5E-10);
  EXPECT_NEAR(t.b, 0.000003434, 5E-10);
  EXPECT_NEAR(t.c, -0.000003434, 5E-10);
  EXPECT_DOUBLE_EQ(t.d, t.a);
  EXPECT_NEAR(t.shiftEast, 561684.477, 5E-4);
  EXPECT_NEAR(t.shiftNorth, 246411.178, 5E-4);
  ASSERT_EQ(fit->residuals.size(), 6u);
  EXPECT_NEAR(fit->residuals[0].east, -0.007, 5E-4);
  EXPECT_NEAR(fit->residuals[0].north, 0.007, 5E-4);
  EXPECT_NEAR(fit->residuals[5].east, 0.009, 5E-4);
  EXPECT_NEAR(fit->residuals[5].north, 0.010, 5E-4);
  EXPECT_NEAR(fit->rms, 0.008, 5E-4);
  const Point p231 = t(Point{2281.760, 88568.240});
  const Point p232 = t(Point{3159.880, 88619.860});
  EXPECT_NEAR(p231.east, 650252.518, 5E-4);
  EXPECT_NEAR(p231.north, 248692.628, 5E-4);
  EXPECT_NEAR(p232.east, 650304.141, 5E-4);
  EXPECT_NEAR(p232.north, 249570.746, 5E-4);
}

// A figure of five points moved by a transformation known by construction: each mode gives
// its parameters back with residuals of 0, the similarity also on a rigid motion (scale 1).
struct KnownMotion {
  const char* name;
  FitMode mode;
  PlaneTransformation moved;
};

void PrintTo(const KnownMotion& m, std::ostream* os) { *os << m.name; }

PlaneTransformation turnedBy(double scale, double degrees, double shiftNorth, double shiftEast) {
  const double r = Angle::fromDegrees(degrees).rad;
  PlaneTransformation t;
  t.a = scale * std::cos(r);
  t.c = scale * std::sin(r);
  t.b = -t.c;
  t.d = t.a;
  t.shiftNorth = shiftNorth;
  t.shiftEast = shiftEast;
  return t;
}

class FitOfKnownMotion : public ::testing::TestWithParam<KnownMotion> {};

TEST_P(FitOfKnownMotion, GivesItsParametersBack) {
  const KnownMotion& m = GetParam();
  const std::vector<Point> figure = {
      {5000, 5000}, {5120.5, 5310.25}, {4890, 5400}, {4700.75, 5050}, {4950, 4800}};
  std::vector<CommonPoint> common;
  for (const Point p : figure)
    common.push_back(CommonPoint{p, m.moved(p)});
  const auto fit = fitTransformation(m.mode, common);
  ASSERT_TRUE(fit);
  const PlaneTransformation& t = fit->transformation;
  EXPECT_NEAR(t.a, m.moved.a, 1E-12);
  EXPECT_NEAR(t.b, m.moved.b, 1E-12);
  EXPECT_NEAR(t.c, m.moved.c, 1E-12);
  EXPECT_NEAR(t.d, m.moved.d, 1E-12);
  EXPECT_NEAR(t.shiftNorth, m.moved.shiftNorth, 1E-7);
  EXPECT_NEAR(t.shiftEast, m.moved.shiftEast, 1E-7);
  EXPECT_LT(fit->rms, 1E-8);
}

INSTANTIATE_TEST_SUITE_P(
    BestFit, FitOfKnownMotion,
    ::testing::Values(
        KnownMotion{"rigid", FitMode::Rigid, turnedBy(1, 33.5, 1234.5, -987.25)},
        KnownMotion{"rigid_clockwise", FitMode::Rigid, turnedBy(1, -120, 0, 5E5)},
        KnownMotion{"similarity", FitMode::Similarity, turnedBy(1.0004, -0.25, 2E5, 6E5)},
        KnownMotion{"similarity_of_a_rigid_motion", FitMode::Similarity, turnedBy(1, 200, -50, 75)},
        KnownMotion{"affine", FitMode::Affine, PlaneTransformation{1.2, 0.3, 0.1, 0.8, -5, 10}},
        KnownMotion{"affine_two_scales", FitMode::Affine,
                    PlaneTransformation{0.9999, -0.0002, 0.0003, 1.0002, 246000.5, 561000.25}}),
    [](const ::testing::TestParamInfo<KnownMotion>& motion) {
      return std::string(motion.param.name);
    });

// The rigid fit holds the scale at 1 where the similarity takes it from the points: a figure
// drawn at twice its size.
TEST(BestFit, RigidHoldsTheScale) {
  const std::vector<Point> figure = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  std::vector<CommonPoint> common;
  for (const Point p : figure)
    common.push_back(CommonPoint{p, Point{2 * p.north, 2 * p.east}});
  const auto rigid = fitTransformation(FitMode::Rigid, common);
  const auto similarity = fitTransformation(FitMode::Similarity, common);
  ASSERT_TRUE(rigid && similarity);
  EXPECT_DOUBLE_EQ(rigid->transformation.scale(), 1);
  EXPECT_DOUBLE_EQ(similarity->transformation.scale(), 2);
  // Rigid: the square keeps its size about the known centroid (100, 100), each corner 50 ft
  // short of its known place along both axes.
  EXPECT_NEAR(rigid->rms, std::hypot(50, 50), 1E-9);
  EXPECT_LT(similarity->rms, 1E-12);
}

// One monument of eight moved 0.5 ft: its residual stands out, the others stay small, and the
// residuals of a similarity fit sum to 0 in each axis.
TEST(BestFit, AMovedMonumentStandsOut) {
  std::vector<CommonPoint> common;
  for (int k = 0; k < 8; ++k) {
    const double r = Angle::fromDegrees(45 * k).rad;
    const Point job{1000 + 400 * std::cos(r), 2000 + 300 * std::sin(r)};
    common.push_back(CommonPoint{job, turnedBy(1, 10, 100, 200)(job)});
  }
  common[3].known.east += 0.5;
  const auto fit = fitTransformation(FitMode::Similarity, common);
  ASSERT_TRUE(fit);
  double sumNorth = 0;
  double sumEast = 0;
  for (std::size_t i = 0; i < common.size(); ++i) {
    const Delta r = fit->residuals[i];
    sumNorth += r.north;
    sumEast += r.east;
    const double length = std::hypot(r.north, r.east);
    if (i == 3) {
      EXPECT_GT(length, 0.35);
    } else {
      EXPECT_LT(length, 0.15) << "point " << i;
    }
  }
  EXPECT_NEAR(sumNorth, 0, 1E-9);
  EXPECT_NEAR(sumEast, 0, 1E-9);
}

// Figures that do not determine a transformation.
TEST(BestFit, RefusesWhatDoesNotDetermineIt) {
  const CommonPoint a{{0, 0}, {10, 10}};
  const CommonPoint b{{0, 100}, {10, 110}};
  const CommonPoint c{{0, 250}, {10, 260}};  // on the line of a and b
  const CommonPoint d{{80, 40}, {90, 50}};
  const CommonPoint sameAsA{{0, 0}, {12, 12}};
  EXPECT_FALSE(fitTransformation(FitMode::Similarity, std::vector{a}));
  EXPECT_FALSE(fitTransformation(FitMode::Affine, std::vector{a, b}));
  EXPECT_FALSE(fitTransformation(FitMode::Rigid, std::vector{a, sameAsA}));
  EXPECT_FALSE(fitTransformation(FitMode::Similarity, std::vector{a, sameAsA, a}));
  EXPECT_FALSE(fitTransformation(FitMode::Affine, std::vector{a, b, c}));
  EXPECT_TRUE(fitTransformation(FitMode::Similarity, std::vector{a, b, c}));
  EXPECT_TRUE(fitTransformation(FitMode::Affine, std::vector{a, b, d}));
}

// ---------------------------------------------------------------------------------------------
// Resection

Angle dms(double d, double m, double s) { return Angle::fromDegrees(d + m / 60 + s / 3600); }

// The readings a station takes to the points, its circle's zero at `orientation` degrees.
std::vector<Sighting> seenFrom(Point station, double orientation,
                               const std::vector<Point>& points) {
  std::vector<Sighting> s;
  for (const Point p : points) {
    const Azimuth a = AzimuthFromDeltas(p - station);
    s.push_back(Sighting{p, a - Azimuth{Angle::fromDegrees(orientation).rad}});
  }
  return s;
}

// The published three-point resection: readings 99 10 24 to 14 (E 91164.160, N 4415.080),
// 187 53 01 to 12 (E 90661.580, N 1475.280), 335 34 21 to 13 (E 84862.540, N 3865.360);
// station E 89398.550, N 2775.210.
TEST(Resection, PublishedThreePoints) {
  const std::vector<Sighting> s = {{{4415.080, 91164.160}, dms(99, 10, 24)},
                                   {{1475.280, 90661.580}, dms(187, 53, 1)},
                                   {{3865.360, 84862.540}, dms(335, 34, 21)}};
  const auto result = resect(s);
  ASSERT_TRUE(std::holds_alternative<Resection>(result));
  const Resection& r = std::get<Resection>(result);
  EXPECT_NEAR(r.station.east, 89398.550, 5E-4);
  EXPECT_NEAR(r.station.north, 2775.210, 5E-4);
  EXPECT_EQ(r.residuals.size(), 3u);
}

// Exact readings from a station anywhere around three points, the points named in either
// order: the station comes back.
TEST(Resection, ThreePointsFromEverySide) {
  const std::vector<Point> triangle = {{0, 0}, {0, 1000}, {900, 300}};
  const std::vector<Point> stations = {{300, 400},  {-500, 500},    {1500, -200},
                                       {400, 1500}, {-2000, -3000}, {450, 150}};
  for (const Point station : stations) {
    for (const bool reversed : {false, true}) {
      std::vector<Point> order = triangle;
      if (reversed) std::swap(order[0], order[2]);
      const auto result = resect(seenFrom(station, 37.25, order));
      ASSERT_TRUE(std::holds_alternative<Resection>(result))
          << station.north << ", " << station.east;
      const Resection& r = std::get<Resection>(result);
      EXPECT_NEAR(r.station.north, station.north, 1E-6);
      EXPECT_NEAR(r.station.east, station.east, 1E-6);
      EXPECT_NEAR(std::remainder(r.orientation.degrees() - 37.25, 360), 0, 1E-9);
    }
  }
}

// More than three directions: exact readings give the station back with residuals of 0; one
// reading 10 seconds off leaves residuals that sum to 0 (the orientation is free), with the
// largest on that direction, and the standard error sqrt(sum v^2 / (n - 3)).
TEST(Resection, LeastSquaresWithTheOrientationUnknown) {
  const Point station{2000, 3000};
  const std::vector<Point> points = {
      {3500, 3100}, {2100, 4800}, {500, 3600}, {900, 1500}, {2900, 1700}};
  const auto exact = resect(seenFrom(station, 211.5, points));
  ASSERT_TRUE(std::holds_alternative<Resection>(exact));
  const Resection& e = std::get<Resection>(exact);
  EXPECT_NEAR(e.station.north, station.north, 1E-6);
  EXPECT_NEAR(e.station.east, station.east, 1E-6);
  EXPECT_LT(std::fabs(seconds(e.standardError)), 1E-4);

  std::vector<Sighting> s = seenFrom(station, 211.5, points);
  s[2].reading = s[2].reading + dms(0, 0, 10);
  const auto result = resect(s);
  ASSERT_TRUE(std::holds_alternative<Resection>(result));
  const Resection& r = std::get<Resection>(result);
  ASSERT_EQ(r.residuals.size(), 5u);
  double sum = 0;
  double squares = 0;
  for (std::size_t i = 0; i < r.residuals.size(); ++i) {
    const double v = seconds(r.residuals[i]);
    sum += v;
    squares += v * v;
    if (i != 2) {
      EXPECT_LT(std::fabs(v), std::fabs(seconds(r.residuals[2])));
    }
  }
  EXPECT_LT(seconds(r.residuals[2]), -3);  // adjusted minus read: the reading was too large
  EXPECT_NEAR(sum, 0, 1E-6);
  EXPECT_NEAR(seconds(r.standardError), std::sqrt(squares / 2), 1E-9);
  EXPECT_LT(Distance(r.station, station), 0.2);
}

// Stations on the circle through the points, or within 1 % of its radius, are refused; 2 %
// off it the station is found. With four points the refusal needs all four on one circle.
TEST(Resection, DangerCircle) {
  // The circle of centre (0, 0) and radius 1000 through three points on it.
  const auto onCircle = [](double degrees, double radius) {
    const double r = Angle::fromDegrees(degrees).rad;
    return Point{radius * std::cos(r), radius * std::sin(r)};
  };
  const std::vector<Point> three = {onCircle(10, 1000), onCircle(100, 1000), onCircle(230, 1000)};
  const struct {
    double radius;
    bool refused;
    double within = 1E-6;  // how near the station found comes to the true one
  } cases[] = {{1000, true},
               {995, true},
               {1009, true},
               {1020, false},
               {970, false},
               // Just inside and just outside the band on either side of the circle, where
               // the station is barely determined: exact readings fix it to 1E-5 ft.
               {1000 * (1 - 0.99 * kDangerCircleBand), true},
               {1000 * (1 + 0.99 * kDangerCircleBand), true},
               {1000 * (1 - 1.01 * kDangerCircleBand), false, 1E-5},
               {1000 * (1 + 1.01 * kDangerCircleBand), false, 1E-5}};
  for (const auto& c : cases) {
    const Point station = onCircle(300, c.radius);
    const auto result = resect(seenFrom(station, 0, three));
    if (c.refused) {
      ASSERT_TRUE(std::holds_alternative<ResectionFailure>(result)) << c.radius;
      EXPECT_EQ(std::get<ResectionFailure>(result), ResectionFailure::DangerCircle);
    } else {
      ASSERT_TRUE(std::holds_alternative<Resection>(result)) << c.radius;
      EXPECT_NEAR(Distance(std::get<Resection>(result).station, station), 0, c.within);
    }
  }
  std::vector<Point> four = three;
  four.push_back(onCircle(160, 1000));
  const auto allOnIt = resect(seenFrom(onCircle(300, 1000), 0, four));
  ASSERT_TRUE(std::holds_alternative<ResectionFailure>(allOnIt));
  EXPECT_EQ(std::get<ResectionFailure>(allOnIt), ResectionFailure::DangerCircle);
  four.back() = Point{100, -200};  // inside the circle
  const auto oneOff = resect(seenFrom(onCircle(300, 1000), 0, four));
  ASSERT_TRUE(std::holds_alternative<Resection>(oneOff));
  EXPECT_NEAR(Distance(std::get<Resection>(oneOff).station, onCircle(300, 1000)), 0, 1E-6);
}

TEST(Resection, RefusesWhatFixesNoStation) {
  const std::vector<Point> points = {{0, 0}, {0, 1000}, {1000, 0}};
  const Point station{200, 300};
  // Two of three directions to one place; too few directions.
  std::vector<Sighting> s = seenFrom(station, 0, {points[0], points[1], points[0]});
  EXPECT_EQ(std::get<ResectionFailure>(resect(s)), ResectionFailure::TooFewPlaces);
  s = seenFrom(station, 0, {points[0], points[1]});
  EXPECT_EQ(std::get<ResectionFailure>(resect(s)), ResectionFailure::TooFewPlaces);
  // A reading turned by half a circle: its ray points away from its point.
  for (std::size_t n : {3u, 4u}) {
    std::vector<Point> seen = points;
    if (n == 4) seen.push_back(Point{-700, 900});
    s = seenFrom(station, 0, seen);
    s[1].reading = s[1].reading + Angle{kPi};
    const auto result = resect(s);
    ASSERT_TRUE(std::holds_alternative<ResectionFailure>(result)) << n;
    EXPECT_EQ(std::get<ResectionFailure>(result), ResectionFailure::NoSolution) << n;
  }
}

// ---------------------------------------------------------------------------------------------
// Sessions

// Local figures whose coordinates single precision keeps exactly give the same report in both
// precisions; the quit answer at the range leaves the points, a range moves them.
TEST(FitSession, SameReportInBothPrecisions) {
  const std::string lines =
      "KWN\n1,100,100,2,100,300,3,400,300\n"
      "KWN\n101,1100,1900,102,1300,1900,103,1300,1600\n"
      "FIT\n2,1,101,2,102,3,103\nQ\n"
      "FIT\n1,1,101,2,102,3,103\n1,3\n"
      "DSC\n1,3\nSTOP\n";
  const std::string single = runSession(lines, PrecisionMode::Single);
  EXPECT_EQ(single, runSession(lines, PrecisionMode::Double));
  EXPECT_TRUE(contains(single,
                       "SCALE=  1.000000000\n"
                       "ROTATION= +  90  0  0.00\n"
                       "SHIFT N=     1000.000  SHIFT E=     2000.000\n"))
      << single;
  EXPECT_TRUE(contains(single, "3 POINTS TRANSFORMED\n"));
  EXPECT_TRUE(contains(single,
                       "PT   1     1100.000 N     1900.000 E\n"
                       "PT   2     1300.000 N     1900.000 E\n"
                       "PT   3     1300.000 N     1600.000 E\n"))
      << single;
}

// A fit entry ending in "/" runs FIT again for the next entry, the range question between
// them; a "/" on the range asks for nothing more.
TEST(FitSession, RepeatFollowsTheFitEntry) {
  const std::string screen = runSession(
      "KWN\n1,100,100,2,100,300,3,400,300,101,1100,1900,102,1300,1900,103,1300,1600\n"
      "FIT\n2,1,101,2,102,3,103/\n\n2,1,101,2,102,3,103\n1,3/\nDSC\n3\nSTOP\n");
  EXPECT_TRUE(contains(screen,
                       "APPLY TO PTS?FROM PT,TO PT\n"
                       "?\n"
                       "?2,1,101,2,102,3,103\n"
                       "FIT OF 3 COMMON POINTS\n"))
      << screen;
  EXPECT_TRUE(contains(screen,
                       "?1,3/\n"
                       "3 POINTS TRANSFORMED\n"
                       "*********************\n"
                       "OPTION? DSC  FROM PT,TO PT\n"
                       "?3\n"
                       "PT   3     1300.000 N     1600.000 E\n"))
      << screen;
}

// RES in both precisions: readings to the hundredth of a second from N 200, E 300 give the
// station to the thousandth in each.
TEST(ResSession, StationInBothPrecisions) {
  const std::string lines =
      "KWN\n21,0,0,22,0,1000,23,1000,0\n"
      "RES\n400,21,236,18,35.76,22,105,56,43.43,23,339,26,38.24\nSTOP\n";
  for (const PrecisionMode mode : {PrecisionMode::Single, PrecisionMode::Double}) {
    const std::string screen = runSession(lines, mode);
    EXPECT_TRUE(contains(screen, "PT 400      200.000 N      300.000 E\n")) << screen;
  }
}

}  // namespace
}  // namespace korvelin
