// SPI, the circular curve with clothoid spiral transitions: its elements against a state
// highway department's sample sheet and a worked example, the series against a numerical
// integration, the stationing, the points, the staking table against hand computation, and
// whole sessions (in both precisions) for the report, the storing and the refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.hpp"
#include "curves/spiral.hpp"
#include "loop/program.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

using testing::runSession;

constexpr double kFeet = 5E-4;       // agreement to the printed thousandth of a foot
constexpr double kHundredth = 5E-3;  // agreement to a published hundredth of a foot

double seconds(Angle a) { return a.degrees() * 3600; }
double dmsSeconds(double d, double m, double s) { return d * 3600 + m * 60 + s; }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A state department of transportation's spiral curve sample sheet: R 300.00, LS 200.00,
// deflection 77 47 44.8 to the right. Published: spiral angle 19 05 54.9, Ts 346.15, Es 92.58,
// circular arc 207.34, long tangent 134.12, short tangent 67.38, p 5.53, k 99.63, Xc 197.79,
// Yc 22.05, spiral chord 199.01.
TEST(SpiralElements, StateSampleSheet) {
  const Angle delta = Angle::fromDegrees(77 + 47 / 60.0 + 44.8 / 3600);
  const SpiralElements el = spiralElements(delta, 300, 200);
  EXPECT_TRUE(el.toTheRight);
  EXPECT_NEAR(seconds(el.theta), dmsSeconds(19, 5, 54.9), 0.05);
  EXPECT_NEAR(el.tangent, 346.15, kHundredth);
  EXPECT_NEAR(el.external, 92.58, kHundredth);
  EXPECT_NEAR(el.circularArc, 207.34, kHundredth);
  EXPECT_NEAR(el.longTangent, 134.12, kHundredth);
  EXPECT_NEAR(el.shortTangent, 67.38, kHundredth);
  EXPECT_NEAR(el.p, 5.53, kHundredth);
  EXPECT_NEAR(el.k, 99.63, kHundredth);
  EXPECT_NEAR(el.xc, 197.79, kHundredth);
  EXPECT_NEAR(el.yc, 22.05, kHundredth);
  EXPECT_NEAR(el.spiralChord, 199.01, kHundredth);
}

// A worked example: R 3000, LS 210, deflection 15 00 00, P.I. at 24318.72. By hand, theta =
// 210 / 6000 = 0.035 rad:
//   Xc = 210 (1 - 0.035^2 / 10 + 0.035^4 / 216) = 209.974276
//   Yc = 210 (0.035 / 3 - 0.035^3 / 42 + 0.035^5 / 1320) = 2.449786
//   p = Yc - 3000 (1 - cos 0.035) = 2.449786 - 1.837312 = 0.612473
//   k = Xc - 3000 sin 0.035 = 209.974276 - 104.978564 = 104.995713
//   Ts = 3000.612473 tan 7.5 + k = 395.038126 + 104.995713 = 500.033839
//   Es = 3000.612473 / cos 7.5 - 3000 = 26.504640 (published 26.50)
//   arc = 3000 (0.261799388 - 0.07) = 575.398163
//   T.S. = 24318.72 - 500.033839 = 23818.686161; S.C. = T.S. + 210 = 24028.686161;
//   C.S. = S.C. + 575.398163 = 24604.084324; S.T. = C.S. + 210 = 24814.084324.
// Published: 23818.69, 24028.69, 24604.09, 24814.09, from Ts and the arc rounded to 0.01 first.
TEST(SpiralElements, WorkedExampleAndItsStations) {
  const SpiralElements el = spiralElements(Angle::fromDegrees(15), 3000, 210);
  EXPECT_NEAR(el.xc, 209.974276, 1E-6);
  EXPECT_NEAR(el.yc, 2.449786, 1E-6);
  EXPECT_NEAR(el.p, 0.612473, 1E-6);
  EXPECT_NEAR(el.k, 104.995713, 1E-6);
  EXPECT_NEAR(el.tangent, 500.033839, 1E-6);
  EXPECT_NEAR(el.external, 26.504640, 1E-6);
  EXPECT_NEAR(el.circularArc, 575.398163, 1E-6);

  const SpiralStations st = spiralStations(el, 24318.72);
  EXPECT_NEAR(st.ts, 23818.686161, 1E-6);
  EXPECT_NEAR(st.sc, 24028.686161, 1E-6);
  EXPECT_NEAR(st.cs, 24604.084324, 1E-6);
  EXPECT_NEAR(st.st, 24814.084324, 1E-6);
}

// The series against Simpson's rule on along = integral of cos(s^2 / 2 R LS), offset = integral
// of sin(s^2 / 2 R LS), from 0 to L, on spirals up to a spiral angle of 1.5 rad.
TEST(SpiralOffsets, SeriesAgreesWithNumericalIntegration) {
  const double r = 100;
  for (const double theta : {0.035, 0.5, 1.0, 1.5}) {
    SCOPED_TRACE(theta);
    const double ls = 2 * r * theta;
    constexpr int kSteps = 20000;
    const double h = ls / kSteps;
    double along = 0;
    double offset = 0;
    for (int i = 0; i <= kSteps; ++i) {
      const double s = i * h;
      const double w = (i == 0 || i == kSteps) ? 1 : (i % 2 == 1 ? 4 : 2);
      along += w * std::cos(s * s / (2 * r * ls));
      offset += w * std::sin(s * s / (2 * r * ls));
    }
    along *= h / 3;
    offset *= h / 3;
    const SpiralOffsets o = spiralOffsetsAt(ls, r, ls);
    EXPECT_NEAR(o.along, along, 1E-9 * ls);
    EXPECT_NEAR(o.offset, offset, 1E-9 * ls);
  }
}

// Every length of the curve scales with R and LS together, the angles stay: so also at
// scales where a product of two lengths would overflow or underflow.
TEST(SpiralElements, ScaleWithTheCurveAtAnyMagnitude) {
  const Angle delta = Angle::fromDegrees(77 + 47 / 60.0 + 44.8 / 3600);
  const SpiralElements unit = spiralElements(delta, 300, 200);
  for (const double scale : {1E-300, 1E-150, 1E150, 1E300}) {
    SCOPED_TRACE(scale);
    const SpiralElements el = spiralElements(delta, 300 * scale, 200 * scale);
    EXPECT_DOUBLE_EQ(el.theta.rad, unit.theta.rad);
    for (const auto& [scaled, plain] : {std::pair{el.xc, unit.xc},
                                        {el.yc, unit.yc},
                                        {el.p, unit.p},
                                        {el.k, unit.k},
                                        {el.tangent, unit.tangent},
                                        {el.external, unit.external},
                                        {el.circularArc, unit.circularArc},
                                        {el.spiralChord, unit.spiralChord}}) {
      EXPECT_NEAR(scaled / scale, plain, 1E-9 * plain);
    }
  }
}

TEST(SpiralElements, RefusesWhatCannotBeLaidOut) {
  struct Refusal {
    const char* name;
    double deltaDegrees;
    double radius;
    double spiralLength;
  };
  // theta of R 300, LS 200 is 19.0986 degrees: the deflection must exceed 38.1972.
  const std::vector<Refusal> refused = {
      {"radius 0", 77, 0, 200},
      {"negative radius", 77, -300, 200},
      {"spiral length 0", 77, 300, 0},
      {"negative spiral length", 77, 300, -200},
      {"tangents in one line", 0, 300, 200},
      {"tangents turned back", 180, 300, 200},
      {"deflection below twice the spiral angle", 38, 300, 200},
      {"to the left, too small", -38, 300, 200},
  };
  for (const Refusal& c : refused) {
    SCOPED_TRACE(c.name);
    EXPECT_THROW(spiralElements(Angle::fromDegrees(c.deltaDegrees), c.radius, c.spiralLength),
                 InvalidData);
  }
  EXPECT_THROW(spiralElements(Angle{2 * (200 / 600.0)}, 300, 200), InvalidData);
  EXPECT_NO_THROW(spiralElements(Angle::fromDegrees(38.2), 300, 200));
  EXPECT_FALSE(spiralElements(Angle::fromDegrees(-38.2), 300, 200).toTheRight);
}

// The left-hand curve of the session tests: R 500, LS 150, deflection 40 00 00 to the left,
// the back tangent due north into the P.I. at 6000 N, 5000 E, P.I. station 1500. By hand,
// theta = 150 / 1000 = 0.15 rad = 8 35 39.7:
//   Xc = 150 (1 - 0.15^2 / 10 + 0.15^4 / 216 - 0.15^6 / 9360) = 149.662851
//   Yc = 150 (0.15 / 3 - 0.15^3 / 42 + 0.15^5 / 1320) = 7.487955
//   p = 7.487955 - 500 (1 - 0.988771) = 1.873494; k = 149.662851 - 500 (0.149438) = 74.943785
//   Ts = 501.873494 tan 20 + 74.943785 = 182.667013 + 74.943785 = 257.610798
//   arc = 500 (0.698132 - 0.3) = 199.065850
//   T.S. 1500 - 257.610798 = 1242.389202, S.C. 1392.389202, C.S. 1591.455052, S.T. 1741.455052
SpiralElements leftCurve() { return spiralElements(Angle::fromDegrees(-40), 500, 150); }

TEST(SpiralPoints, LeftCurveAboutItsPointOfIntersection) {
  const SpiralElements el = leftCurve();
  EXPECT_FALSE(el.toTheRight);
  EXPECT_NEAR(el.tangent, 257.610798, 1E-6);
  const Point pi{6000, 5000};
  const Azimuth back{0};
  const Azimuth forward{Angle::fromDegrees(-40).rad};
  const SpiralPoints p = spiralPoints(el, pi, back, forward);
  // T.S. Ts south of the P.I.; S.C. Xc on and Yc left (west) of the back tangent; S.T. Ts
  // along the forward tangent: 6000 + Ts cos 40 = 6197.341321, 5000 - Ts sin 40 = 4834.410971.
  EXPECT_NEAR(p.ts.north, 6000 - 257.610798, 1E-6);
  EXPECT_NEAR(p.ts.east, 5000, 1E-9);
  EXPECT_NEAR(p.sc.north, 5742.389202 + 149.662851, 1E-6);
  EXPECT_NEAR(p.sc.east, 5000 - 7.487955, 1E-6);
  EXPECT_NEAR(p.st.north, 6197.341321, 1E-6);
  EXPECT_NEAR(p.st.east, 4834.410971, 1E-6);
  // The centre: k along the back tangent and R + p to the left of it. It lies R from the S.C.
  // and from the C.S., and R + p square off the forward tangent k before the S.T. (to 1E-8
  // ft: the single-precision mode turns square with its decimal pi).
  EXPECT_NEAR(p.centre.north, 5742.389202 + 74.943785, 1E-6);
  EXPECT_NEAR(p.centre.east, 5000 - 501.873494, 1E-6);
  EXPECT_NEAR(Distance(p.centre, p.sc), 500, 1E-8);
  EXPECT_NEAR(Distance(p.centre, p.cs), 500, 1E-8);
  const Point abreast = polarStep(p.st, -el.k, forward);
  EXPECT_NEAR(Distance(p.centre, abreast), 500 + el.p, 1E-8);
  EXPECT_NEAR(Distance(p.st, p.cs), el.spiralChord, 1E-8);
  // The C.S. is the S.C. mirrored in the bisector of the tangents: equally far from the P.I.
  EXPECT_NEAR(Distance(pi, p.cs), Distance(pi, p.sc), 1E-8);
}

std::vector<SpiralStake> rowsOf(const SpiralStaking& staking) {
  std::vector<SpiralStake> rows;
  for (std::int64_t i = 0; i < staking.rows(); ++i)
    rows.push_back(staking.row(i));
  return rows;
}

// The left-hand curve's staking table at 50 ft, by hand. On a spiral the point at l from its
// tangent point has turned phi = l^2 / (2 R LS) = l^2 / 150000; x = l (1 - phi^2 / 10),
// y = l (phi / 3 - phi^3 / 42); deflection atan(y / x), chord sqrt(x^2 + y^2):
//   1250: l 7.610798, phi 0.000386, deflection 0 0 26.6, chord 7.611
//   1300: l 57.610798, phi 0.022127, x 57.607978, y 0.424897: 0 25 21.3, 57.610
//   1350: l 107.610798, phi 0.077201, x 107.546681, y 2.768026: 1 28 27.7, 107.582
//   S.C.: Xc 149.662851, Yc 7.487955: 2 51 51.3, 149.850
// On the arc, deflection (station - S.C.) / 1000 rad, chord 1000 sin(step / 1000):
//   1400: 7.610798 -> 0 26 9.8, 7.611; 1450, 1500, 1550: 3 18 3.1, 6 9 56.3, 9 1 49.6,
//   49.979; C.S.: half the arc's 22 48 40.6 = 11 24 20.3, chord of 41.455052 = 41.443
// On the exit spiral, l = S.T. - station:
//   1600: l 141.455052: 2 32 50.3, 141.343; 1650: l 91.455052: 1 3 53.7, 91.442;
//   1700: l 41.455052: 0 13 7.7, 41.455
TEST(SpiralStaking, LeftCurveTableAgreesWithTheHandComputation) {
  const SpiralElements el = leftCurve();
  const SpiralStations st = spiralStations(el, 1500);
  struct Row {
    double station;
    double deflectionSeconds;
    double chord;
  };
  struct Part {
    StakingPart part;
    std::vector<Row> rows;
  };
  const std::vector<Part> parts = {
      {StakingPart::EntrySpiral,
       {{1242.389202, 0, 0},
        {1250, 26.6, 7.611},
        {1300, dmsSeconds(0, 25, 21.3), 57.610},
        {1350, dmsSeconds(1, 28, 27.7), 107.582},
        {1392.389202, dmsSeconds(2, 51, 51.3), 149.850}}},
      {StakingPart::Arc,
       {{1392.389202, 0, 0},
        {1400, dmsSeconds(0, 26, 9.8), 7.611},
        {1450, dmsSeconds(3, 18, 3.1), 49.979},
        {1500, dmsSeconds(6, 9, 56.3), 49.979},
        {1550, dmsSeconds(9, 1, 49.6), 49.979},
        {1591.455052, dmsSeconds(11, 24, 20.3), 41.443}}},
      {StakingPart::ExitSpiral,
       {{1591.455052, dmsSeconds(2, 51, 51.3), 149.850},
        {1600, dmsSeconds(2, 32, 50.3), 141.343},
        {1650, dmsSeconds(1, 3, 53.7), 91.442},
        {1700, dmsSeconds(0, 13, 7.7), 41.455},
        {1741.455052, 0, 0}}},
  };
  for (const Part& part : parts) {
    SCOPED_TRACE(static_cast<int>(part.part));
    const std::vector<SpiralStake> rows = rowsOf(SpiralStaking(el, st, part.part, 50));
    ASSERT_EQ(rows.size(), part.rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
      SCOPED_TRACE(part.rows[k].station);
      EXPECT_NEAR(rows[k].station, part.rows[k].station, 1E-6);
      EXPECT_NEAR(seconds(rows[k].deflection), part.rows[k].deflectionSeconds, 0.06);
      EXPECT_NEAR(rows[k].chord, part.rows[k].chord, kFeet);
    }
  }
}

// The worked example's spirals, 210 ft, with the T.S. on a full station, the S.C. on one, and
// stations below 0: a part's first and last station each give one row.
TEST(SpiralStaking, FullStationsStrictlyInsideEachPart) {
  const SpiralElements el = spiralElements(Angle::fromDegrees(15), 3000, 210);
  const auto entryRows = [&](double ts, double interval) {
    const SpiralStations st{ts, ts + 210, ts + 210 + el.circularArc, ts + 420 + el.circularArc};
    std::vector<double> out;
    for (const SpiralStake& s : rowsOf(SpiralStaking(el, st, StakingPart::EntrySpiral, interval)))
      out.push_back(s.station);
    return out;
  };
  EXPECT_EQ(entryRows(1000, 70), (std::vector<double>{1000, 1050, 1120, 1190, 1210}));
  EXPECT_EQ(entryRows(1000, 1000), (std::vector<double>{1000, 1210}));
  EXPECT_EQ(entryRows(1000, 110), (std::vector<double>{1000, 1100, 1210}));
  EXPECT_EQ(entryRows(-120, 50), (std::vector<double>{-120, -100, -50, 0, 50, 90}));
}

TEST(SpiralStaking, RefusesAnIntervalThatCannotStepTheStations) {
  const SpiralElements el = spiralElements(Angle::fromDegrees(15), 3000, 210);
  const SpiralStations st = spiralStations(el, 24318.72);
  EXPECT_THROW(SpiralStaking(el, st, StakingPart::Arc, 0), InvalidData);
  EXPECT_THROW(SpiralStaking(el, st, StakingPart::Arc, -50), InvalidData);
  EXPECT_THROW(SpiralStaking(el, st, StakingPart::Arc, 1E-12), InvalidData);
  // At most 100,000 full stations a part: a hundredth of a foot along the 210 ft spiral is
  // taken, a thousandth is not.
  EXPECT_EQ(SpiralStaking(el, st, StakingPart::EntrySpiral, 0.01).rows(), 21000 + 2);
  EXPECT_THROW(SpiralStaking(el, st, StakingPart::EntrySpiral, 0.001), InvalidData);
  // The limit itself, on parts of 100,001 and 100,002 ft staked every foot.
  EXPECT_EQ(
      SpiralStaking(el, SpiralStations{0, 100001, 100002, 100003}, StakingPart::EntrySpiral, 1)
          .rows(),
      100000 + 2);
  EXPECT_THROW(
      SpiralStaking(el, SpiralStations{0, 100002, 100003, 100004}, StakingPart::EntrySpiral, 1),
      InvalidData);
}

// ---------------------------------------------------------------------------------------------
// Whole sessions

constexpr const char* kLeftCurvePoints =
    "\nKWN\n10,5000,5000,11,6000,5000,12,6766.04444,4357.21239\n";

std::string spiSession(const std::string& entry) {
  return std::string(kLeftCurvePoints) + "SPI\n" + entry + "\nDSC\n1,1200\nSTOP\n";
}

TEST(SpiSession, StoresItsFivePointsInBothPrecisions) {
  for (const PrecisionMode precision : {PrecisionMode::Single, PrecisionMode::Double}) {
    SCOPED_TRACE(precision == PrecisionMode::Double ? "double" : "single");
    const std::string screen = runSession(spiSession("3,10,11,12,500,150,1500,0,201"), precision);
    // The labelled lines of the report, then DSC's from the store.
    EXPECT_TRUE(contains(screen, "T.S.    PT. 201    5742.389 N    5000.000 E"));
    EXPECT_TRUE(contains(screen, "CENTER  PT. 205    5817.333 N    4498.127 E"));
    EXPECT_TRUE(contains(screen, "PT 201     5742.389 N     5000.000 E"));
    EXPECT_TRUE(contains(screen, "PT 202     5892.052 N     4992.512 E"));
    EXPECT_TRUE(contains(screen, "PT 203     6077.880 N     4924.876 E"));
    EXPECT_TRUE(contains(screen, "PT 204     6197.341 N     4834.411 E"));
    EXPECT_TRUE(contains(screen, "PT 205     5817.333 N     4498.127 E"));
    EXPECT_FALSE(contains(screen, "PT 206"));
    EXPECT_FALSE(contains(screen, "FIELD DATA"));  // interval 0
  }
}

TEST(SpiSession, RefusalsStoreNothingInBothPrecisions) {
  struct Refusal {
    const char* name;
    const char* entry;
    const char* message;
  };
  const std::vector<Refusal> refused = {
      {"eight values", "3,10,11,12,500,150,1500,0", "INVALID DATA"},
      {"radius 0", "3,10,11,12,0,150,1500,0,201", "INVALID DATA"},
      {"negative spiral length", "3,10,11,12,500,-150,1500,0,201", "INVALID DATA"},
      {"three points on one line", "3,10,11,10,500,150,1500,0,201", "INVALID DATA"},
      {"a forward point on the P.I.", "3,10,11,11,500,150,1500,0,201", "INVALID DATA"},
      {"deflection too small for the spirals", "3,10,11,12,500,400,1500,0,201", "INVALID DATA"},
      {"negative interval", "3,10,11,12,500,150,1500,-50,201", "INVALID DATA"},
      {"interval too fine for the stations", "3,10,11,12,500,150,1500,1E-12,201", "INVALID DATA"},
      {"five points past 1200", "3,10,11,12,500,150,1500,0,1197", "INVALID DATA"},
      {"negative first point", "3,10,11,12,500,150,1500,0,-1", "INVALID DATA"},
      {"undefined back point", "3,9,11,12,500,150,1500,0,201", "POINT 9 IS UNDEFINED"},
      {"undefined forward point", "3,10,11,13,500,150,1500,0,201", "POINT 13 IS UNDEFINED"},
  };
  for (const PrecisionMode precision : {PrecisionMode::Single, PrecisionMode::Double}) {
    for (const Refusal& c : refused) {
      SCOPED_TRACE(std::string(c.name) + (precision == PrecisionMode::Double ? ", double" : ""));
      // The refused entry, then the quit answer.
      const std::string screen = runSession(spiSession(std::string(c.entry) + "\nQ"), precision);
      EXPECT_TRUE(contains(screen, c.message));
      EXPECT_FALSE(contains(screen, "SPIRAL CURVE NO."));
      EXPECT_FALSE(contains(screen, "PT 201 "));
      EXPECT_FALSE(contains(screen, "PT 1197 "));
    }
  }
}

// 1196 is the highest first point: the centre goes to 1200 (DSC marks the number as too
// wide for its field).
TEST(SpiSession, TheFivePointsMayEndAtTheLastPoint) {
  const std::string screen = runSession(spiSession("3,10,11,12,500,150,1500,0,1196"));
  EXPECT_TRUE(contains(screen, "PT %1200     5817.333 N     4498.127 E"));
}

}  // namespace
}  // namespace korvelin
