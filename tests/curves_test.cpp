#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "curves/curve_fit.hpp"
#include "curves/curve_report.hpp"
#include "kept_eq.hpp"

namespace korvelin {
namespace {

constexpr double kFeet = 5E-4;  // agreement to the printed thousandth of a foot

double seconds(Angle a) { return a.degrees() * 3600; }

const std::function<void()> kNoSafePoint = [] {};

// A textbook curve worked by hand (with a pocket calculator, to more places than printed):
// deflection 24°36' to the right, radius 800 ft, P.I. at station 4+82.30, stakes at every
// full 50 ft station.
//   half the deflection       12°18' ; tan 12°18' = 0.2180353 ; sin = 0.2130304 ; cos = 0.9770456
//   tangent     T  = 800 x 0.2180353                     = 174.428
//   arc length  L  = 800 x 24.6 x pi/180 = 800 x 0.4293510 = 343.481
//   degree      D  = 100 x 57.29578 / 800                = 7.162 (7°09'43")
//   external    E  = 800 x (1/0.9770456 - 1)             = 18.795
//   middle      M  = 800 x (1 - 0.9770456)               = 18.364
//   long chord  LC = 2 x 800 x 0.2130304                 = 340.849
//   P.C. = 482.30 - 174.428 = 307.872 ; P.T. = 307.872 + 343.481 = 651.353
//   deflection to a station = (station - P.C.) / (2R) radians, 50 ft = 1°47'25.8":
//     350: 42.128 ft -> 1°30'31" ; 400: 3°17'57" ; 450: 5°05'23" ; 500: 6°52'48"
//     550: 8°40'14" ; 600: 10°27'40" ; 650: 12°15'06" ; P.T. 651.353: 12°18'00" (half of 24°36')
//   chords 2R sin(arc / 2R): first 42.128 ft -> 42.123 ; full 50 ft -> 49.992 ; last 1.353
//   the next curve's back distance counts from P.T. - T = 651.353 - 174.428 = 476.924
TEST(TextbookCurve, ElementsStationsAndStakesAgreeWithTheHandComputation) {
  const DeflectionFit fit = fitFromDeflection(Dms{24, 36, 0}, 0, 800);
  EXPECT_NEAR(fit.tangent, 174.428, kFeet);
  EXPECT_DOUBLE_EQ(fit.radius, 800);

  CurveRecord curve;
  curve.mode = CurveMode::Deflection;
  curve.number = 1;
  curve.delta = fit.delta;
  curve.tangent = fit.tangent;
  curve.radius = fit.radius;
  curve.backDistance = 482.30f;
  curve.interval = 50;
  const CurveReport report = prepareCurveReport(curve, 0, kNoSafePoint);
  const CurveElements& el = report.elements;
  EXPECT_NEAR(el.arcLength, 343.481, kFeet);
  EXPECT_NEAR(el.degreeOfCurvature, 7.162, kFeet);
  EXPECT_NEAR(el.externalOrdinate, 18.795, kFeet);
  EXPECT_NEAR(el.middleOrdinate, 18.364, kFeet);
  EXPECT_NEAR(el.longChord, 340.849, kFeet);
  EXPECT_NEAR(el.pcStation, 307.872, kFeet);
  EXPECT_NEAR(el.piStation, 482.300, kFeet);
  EXPECT_NEAR(el.ptStation, 651.353, kFeet);
  EXPECT_NEAR(report.nextStation, 476.924, kFeet);

  struct Stake {
    double station;
    double deflectionSeconds;
    double chord;
  };
  const std::vector<Stake> hand = {
      {350, 1 * 3600 + 30 * 60 + 31, 42.123}, {400, 3 * 3600 + 17 * 60 + 57, 49.992},
      {450, 5 * 3600 + 5 * 60 + 23, 49.992},  {500, 6 * 3600 + 52 * 60 + 48, 49.992},
      {550, 8 * 3600 + 40 * 60 + 14, 49.992}, {600, 10 * 3600 + 27 * 60 + 40, 49.992},
      {650, 12 * 3600 + 15 * 60 + 6, 49.992}, {651.353, 12 * 3600 + 18 * 60, 1.353},
  };
  StakingWalk walk(el.pcStation, el.ptStation, curve.interval, curve.radius);
  StakingRow row;
  for (const Stake& stake : hand) {
    SCOPED_TRACE(stake.station);
    ASSERT_TRUE(walk.next(row));
    EXPECT_NEAR(row.station, stake.station, kFeet);
    EXPECT_NEAR(seconds(row.deflection), stake.deflectionSeconds, 0.5);
    EXPECT_NEAR(row.chord, stake.chord, kFeet);
  }
  EXPECT_FALSE(walk.next(row));
}

// The tangents of the worked alignment: point 1 at 0,0, point 2 (the P.I.) at 1000,0, and
// the forward point 2000,1000 (45° right) or 2000,-1000 (45° left). By hand:
// T = 500 tan 22.5° = 207.107; P.C. 792.893,0; P.T. 1000 + T cos 45° = 1146.447 north and
// T sin 45° = 146.447 east (west for the left curve); centre 500 right (left) of the P.C.
struct TangentCase {
  const char* name;
  Point forward;
  float tangent;
  float radius;
  std::optional<Point> existingPc;
  double deltaDegrees;
  double radiusAfter;
  Point pt;
  Point centre;
};

TEST(FitBetweenTangents, FitsRightAndLeftCurvesFromTangentRadiusOrAnExistingPc) {
  const Point back{0, 0};
  const Point pi{1000, 0};
  const Point right{2000, 1000};
  const Point left{2000, -1000};
  const std::vector<TangentCase> cases = {
      {"radius given", right, 0, 500, {}, 45, 500, {1146.447, 146.447}, {792.893, 500}},
      {"to the left", left, 0, 500, {}, -45, -500, {1146.447, -146.447}, {792.893, -500}},
      // 207.107 as a float is 207.1069946; the radius follows as 207.1069946 / tan 22.5°.
      {"tangent given",
       right,
       207.107f,
       0,
       {},
       45,
       500.000515,
       {1146.447, 146.447},
       {792.893, 500.000515}},
      {"tangent wins over radius",
       right,
       207.107f,
       900,
       {},
       45,
       500.000515,
       {1146.447, 146.447},
       {792.893, 500.000515}},
      {"from the existing P.C.",
       right,
       0,
       0,
       Point{792.89322, 0},  // 1000 - 207.10678
       45,
       500,
       {1146.447, 146.447},
       {792.893, 500}},
  };
  for (const TangentCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TangentFit fit =
        fitBetweenTangents(back, pi, c.forward, c.tangent, c.radius, c.existingPc);
    EXPECT_NEAR(fit.delta.degrees(), c.deltaDegrees, 1E-9);
    EXPECT_NEAR(fit.tangent, 207.107, kFeet);
    EXPECT_NEAR(fit.radius, c.radiusAfter, kFeet);
    EXPECT_THAT(fit.backDistance, KeptEq(1000));
    EXPECT_NEAR(fit.pc.north, 792.893, kFeet);
    EXPECT_NEAR(fit.pc.east, 0, kFeet);
    EXPECT_NEAR(fit.pt.north, c.pt.north, kFeet);
    EXPECT_NEAR(fit.pt.east, c.pt.east, kFeet);
    EXPECT_NEAR(fit.centre.north, c.centre.north, kFeet);
    EXPECT_NEAR(fit.centre.east, c.centre.east, kFeet);
  }
}

TEST(FitBetweenTangents, TakesTheDeflectionTheShortWayRoundAcrossNorth) {
  // Back tangent toward azimuth 260°, forward 280° (computed as -80°): 20° right; and the
  // mirror case 280° to 260°: 20° left. Each needs the one correction by a full turn.
  const Point pi{0, 0};
  auto along = [](double azimuthDegrees, double d) {
    const double a = azimuthDegrees * kPi / 180;
    return Point{d * std::cos(a), d * std::sin(a)};
  };
  const struct {
    double backAzimuth;
    double forwardAzimuth;
    double delta;
  } cases[] = {{260, 280, 20}, {280, 260, -20}, {350, 10, 20}, {10, 350, -20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.backAzimuth);
    const Point back = along(c.backAzimuth + 180, 1000);
    const Point forward = along(c.forwardAzimuth, 1000);
    const TangentFit fit = fitBetweenTangents(back, pi, forward, 0, 500, {});
    EXPECT_NEAR(fit.delta.degrees(), c.delta, 1E-6);
    EXPECT_GT(fit.radius * c.delta, 0);  // the centre lies on the side the curve turns to
  }
}

TEST(FitBetweenTangents, TangentsThatCannotCarryACurveHaveNoSolution) {
  const Point back{0, 0};
  const Point pi{1000, 0};
  const struct {
    const char* name;
    Point back;
    Point forward;
    float tangent;
    float radius;
    std::optional<Point> existingPc;
  } cases[] = {
      {"straight on", back, {2000, 0}, 0, 500, {}},
      {"straight on, tangent given", back, {2000, 0}, 100, 0, {}},
      {"turning back", back, {500, 0}, 0, 500, {}},
      {"turning back past the start", back, {-500, 0}, 100, 0, {}},
      {"back point on the P.I.", pi, {2000, 1000}, 0, 500, {}},
      {"forward point on the P.I.", back, pi, 0, 500, {}},
      {"existing P.C. on the P.I.: radius 0", back, {2000, 1000}, 0, 0, pi},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(fitBetweenTangents(c.back, pi, c.forward, c.tangent, c.radius, c.existingPc),
                 ArithmeticFault);
  }
}

TEST(FitFromDeflection, TheMissingTangentOrRadiusFollowsFromTheOther) {
  // 30°: tan 15° = 0.2679492. T = 500 x 0.2679492 = 133.975; R = 133.975 / 0.2679492 = 500.
  const DeflectionFit fromRadius = fitFromDeflection(Dms{30, 0, 0}, 0, 500);
  EXPECT_NEAR(fromRadius.tangent, 133.975, kFeet);
  EXPECT_DOUBLE_EQ(fromRadius.radius, 500);
  EXPECT_NEAR(fromRadius.delta.degrees(), 30, 1E-9);

  // The typed tangent is 0.0004 ft longer than the exact one: R = 133.975 / 0.2679492 = 500.0015.
  const DeflectionFit fromTangent = fitFromDeflection(Dms{30, 0, 0}, toKept(133.975), 0);
  EXPECT_NEAR(fromTangent.radius, 500.0015, kFeet);
  EXPECT_THAT(fromTangent.tangent, KeptEq(133.975));

  const DeflectionFit both = fitFromDeflection(Dms{30, 0, 0}, 100, 300);
  EXPECT_THAT(both.tangent, KeptEq(100));
  EXPECT_DOUBLE_EQ(both.radius, 300);
}

TEST(FitFromDeflection, NegativeStraightAndReversedDeflectionsHaveNoSolution) {
  const Dms refused[] = {{-30, 0, 0}, {0, -30, 0}, {0, 0, 0}, {180, 0, 0}, {360, 0, 0}};
  for (const Dms& d : refused) {
    SCOPED_TRACE(d.deg);
    EXPECT_THROW(fitFromDeflection(d, 0, 500), ArithmeticFault);
    EXPECT_THROW(fitFromDeflection(d, 100, 0), ArithmeticFault);
  }
  // One second either side of the degenerate angles is still a curve.
  EXPECT_NO_THROW(fitFromDeflection(Dms{0, 0, 1}, 0, 500));
  EXPECT_NO_THROW(fitFromDeflection(Dms{179, 59, 59}, 0, 500));
  EXPECT_NO_THROW(fitFromDeflection(Dms{180, 0, 1}, 0, 500));
}

std::vector<StakingRow> walkAll(Real pc, Real pt, Real interval, double radius) {
  std::vector<StakingRow> rows;
  StakingWalk walk(pc, pt, interval, radius);
  StakingRow row;
  while (walk.next(row))
    rows.push_back(row);
  return rows;
}

TEST(StakingWalk, FullStationsFromTheFirstMultipleAboveThePcToThePt) {
  const struct {
    const char* name;
    Real pc;
    Real pt;
    Real interval;
    std::vector<double> stations;
  } cases[] = {
      {"P.T. on a full station ends there", 100, 400, 100, {200, 300, 400}},
      // A P.T. past a full station by more than the same-station distance has its own row;
      // by less, the full station is the P.T.'s row (in double precision only).
      {"P.T. 0.001 past a full station", 100, toKept(400.001), 100, {200, 300, 400, 400.001}},
      {"P.T. 0.0002 past a full station", 100, toKept(400.0002), 100,
       kFullStationAtPt > 0.0002 ? std::vector<double>{200, 300, 400.0002}
                                 : std::vector<double>{200, 300, 400, 400.0002}},
      {"P.C. on a full station steps a whole interval", 1300, 1420, 50, {1350, 1400, 1420}},
      {"P.C. below 0", -120, -10, 50, {-100, -50, -10}},
      {"curve shorter than the interval", 1210, 1240, 50, {1240}},
      {"P.C. just short of a full station", 299.5f, 350, 100, {300, 350}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<StakingRow> rows = walkAll(c.pc, c.pt, c.interval, 1000);
    ASSERT_EQ(rows.size(), c.stations.size());
    double previous = c.pc;
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_THAT(rows[k].station, KeptEq(c.stations[k]));
      // The deflection is half the central angle of the arc from the P.C.; the chord spans
      // the arc from the row before.
      EXPECT_NEAR(rows[k].deflection.rad, (c.stations[k] - double{c.pc}) / 2000, 1E-6);
      EXPECT_NEAR(rows[k].chord, 2000 * std::sin((c.stations[k] - previous) / 2000), 1E-3);
      previous = c.stations[k];
    }
  }
}

TEST(StakingWalk, AnIntervalTooFineForTheStationsIsRefused) {
  // Near station 1E8 single precision steps by 8 ft: adding 1 ft leaves the station as it was.
  // Double precision stakes every foot; its stations step by 100 exactly where single
  // precision's, rounded to 8 ft, give one row more.
  if (kDoublePrecision) {
    EXPECT_EQ(walkAll(1E8f, 1E8f + 1000, 1, 1000).size(), 1000u);
  } else {
    EXPECT_THROW(walkAll(1E8f, 1E8f + 1000, 1, 1000), InvalidData);
  }
  EXPECT_EQ(walkAll(1E8f, 1E8f + 1000, 100, 1000).size(), kDoublePrecision ? 10u : 11u);
}

CurveRecord stationingCurve(float interval) {
  CurveRecord c;
  c.mode = CurveMode::Stationing;
  c.number = 1;
  c.delta = Angle::fromDegrees(30);
  c.tangent = toKept(133.975);
  c.radius = 500;
  c.backDistance = 400;
  c.interval = interval;
  return c;
}

TEST(PrepareCurveReport, StationsRunOnFromTheStationPointBeforeTheCurve) {
  // Station 1000 plus 400 to the P.I.: P.C. 1400 - 133.975; P.T. P.C. + 500 pi / 6.
  const CurveReport report = prepareCurveReport(stationingCurve(50), 1000, kNoSafePoint);
  EXPECT_NEAR(report.elements.pcStation, 1266.025, kFeet);
  EXPECT_NEAR(report.elements.piStation, 1400, kFeet);
  EXPECT_NEAR(report.elements.ptStation, 1266.025 + 500 * kPi / 6, kFeet);
  EXPECT_NEAR(report.nextStation, 1266.025 + 500 * kPi / 6 - 133.975, kFeet);

  CurveRecord points = stationingCurve(0);
  points.mode = CurveMode::Points;
  const CurveReport pointsReport = prepareCurveReport(points, 1000, kNoSafePoint);
  EXPECT_THAT(pointsReport.nextStation, KeptEq(1000));  // mode 1 keeps no stations
  EXPECT_NEAR(pointsReport.elements.arcLength, 500 * kPi / 6, 1E-9);
}

TEST(PrepareCurveReport, UnusableIntervalsAndOverflowingElementsAreRefused) {
  for (float interval : {0.0f, -50.0f}) {
    SCOPED_TRACE(interval);
    EXPECT_THROW(prepareCurveReport(stationingCurve(interval), 1000, kNoSafePoint), InvalidData);
  }
  CurveRecord huge = stationingCurve(50);
  huge.radius = std::numeric_limits<Real>::infinity();  // a radius beyond the kept precision
  EXPECT_THROW(prepareCurveReport(huge, 1000, kNoSafePoint), ArithmeticFault);
  CurveRecord far = stationingCurve(50);
  far.backDistance = std::numeric_limits<Real>::max();  // a P.C. station beyond the kept precision
  EXPECT_THROW(prepareCurveReport(far, std::numeric_limits<Real>::max(), kNoSafePoint),
               ArithmeticFault);
}

TEST(PrepareCurveReport, AFieldDataTableIsBoundedAndPassesSafePoints) {
  // Radius 100000 ft through 90 degrees: an arc of 157079.6 ft, staked every foot.
  CurveRecord curve = stationingCurve(1);
  curve.delta = Angle::fromDegrees(90);
  curve.radius = 100000;
  curve.tangent = 100000;
  curve.backDistance = 100000;
  int safePoints = 0;
  const std::function<void()> count = [&] { ++safePoints; };
  prepareCurveReport(curve, 0, count);
  EXPECT_GE(safePoints, 157080 / 1024);  // at least one every 1024 rows

  // Just under and just over the most intervals a table may span, refused before any row is
  // walked: the arc's length in feet, staked every foot, is radius x (pi / 3).
  for (const double intervals : {kMostStakingIntervals * 0.999, kMostStakingIntervals * 1.001}) {
    SCOPED_TRACE(intervals);
    CurveRecord big = stationingCurve(1);
    big.delta = Angle::fromDegrees(60);
    big.radius = static_cast<Real>(intervals / (kPi / 3));
    big.tangent = 0;
    big.backDistance = 0;
    safePoints = 0;
    if (intervals > kMostStakingIntervals) {
      EXPECT_THROW(prepareCurveReport(big, 0, count), InvalidData);
      EXPECT_EQ(safePoints, 0);
    } else {
      // Single precision's stations stop advancing on the way (INVALID DATA from the walk);
      // double precision's walk to the P.T.
      try {
        prepareCurveReport(big, 0, count);
      } catch (const InvalidData&) {
        EXPECT_EQ(sizeof(Real), sizeof(float));
      }
      EXPECT_GT(safePoints, 0);
    }
  }
}

}  // namespace
}  // namespace korvelin
