// The vertical curve of VCV: the parabolas of equal and unequal tangents, the high or low
// point, the stations of the table, and the command's entries in a session. The curve is
// worked in double precision whichever precision the calculator keeps, from one source; the
// sessions run in both precisions, whose data entries differ.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "curves/vertical_curve.hpp"
#include "session_fixture.hpp"

namespace korvelin::testing {
namespace {

constexpr double kFeet = 5E-4;  // agreement to the printed thousandth

VerticalCurveData curveData(double pvi, double elevation, double g1, double g2, double l1,
                            double l2) {
  VerticalCurveData d;
  d.pviStation = pvi;
  d.pviElevation = elevation;
  d.backGradePercent = g1;
  d.forwardGradePercent = g2;
  d.lengthBefore = l1;
  d.lengthAfter = l2;
  return d;
}

// Whatever the tangents, the curve leaves the back grade line at BVC and joins the forward
// one at EVC with their grades, and its two parabolas meet at the PVI's station with one
// elevation and one grade. The middle ordinate is L1 L2 (g2 - g1) / (2 (L1 + L2)).
TEST(VerticalCurve, TouchesBothGradeLinesAndIsSmoothAtThePviStation) {
  struct Case {
    double g1, g2, l1, l2;
  };
  const std::vector<Case> cases = {
      {5, -3.5, 500, 0}, {-4, 2.75, 425, 0}, {-3, 5, 200, 300},
      {2, -4, 400, 100}, {1, 6, 50, 950},    {-0.5, -2, 1000, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << k.g1 << " % to " << k.g2 << " %, " << k.l1 << ", " << k.l2);
    const VerticalCurve c(curveData(1000, 100, k.g1, k.g2, k.l1, k.l2));
    const double before = k.l2 == 0 ? k.l1 / 2 : k.l1;
    const double after = k.l2 == 0 ? k.l1 / 2 : k.l2;
    EXPECT_DOUBLE_EQ(c.bvcStation(), 1000 - before);
    EXPECT_DOUBLE_EQ(c.evcStation(), 1000 + after);
    const auto bvc = c.at(c.bvcStation());
    const auto evc = c.at(c.evcStation());
    EXPECT_NEAR(bvc.elevation, 100 - k.g1 / 100 * before, 1E-9);
    EXPECT_NEAR(evc.elevation, 100 + k.g2 / 100 * after, 1E-9);
    EXPECT_NEAR(bvc.gradePercent, k.g1, 1E-9);
    EXPECT_NEAR(evc.gradePercent, k.g2, 1E-9);
    const auto justBefore = c.at(1000 - 1E-7);
    const auto justAfter = c.at(1000 + 1E-7);
    EXPECT_NEAR(justBefore.elevation, justAfter.elevation, 1E-7);
    EXPECT_NEAR(justBefore.gradePercent, justAfter.gradePercent, 1E-6);
    const double middleOrdinate = before * after * (k.g2 - k.g1) / 100 / (2 * (before + after));
    EXPECT_NEAR(c.at(1000).elevation, 100 + middleOrdinate, 1E-9);
    EXPECT_DOUBLE_EQ(c.kValue(), (before + after) / std::fabs(k.g2 - k.g1));
  }
}

// Two equal tangents given as L1, L2 are the symmetric curve of length L1 + L2.
TEST(VerticalCurve, EqualTangentsGivenBothWaysAreOneCurve) {
  const VerticalCurve symmetric(curveData(5650, 1325, 5, -3.5, 500, 0));
  const VerticalCurve halves(curveData(5650, 1325, 5, -3.5, 250, 250));
  for (double station = 5400; station <= 5900; station += 12.5) {
    EXPECT_NEAR(symmetric.at(station).elevation, halves.at(station).elevation, 1E-9);
    EXPECT_NEAR(symmetric.at(station).gradePercent, halves.at(station).gradePercent, 1E-9);
  }
}

// The high or low point: the grade is zero there, and it is the highest (lowest) point of
// the curve. Worked by hand: 5 % to -3.5 % over 500: 294.118 past BVC 5400; the unequal sag
// -3 / +5 over 200 + 300 from 1000: gm = +1.8 %, x = 3 x 200 / 4.8 = 125 before the PVI; the
// crest +2 / -4 over 400 + 100 from 2000: gm = +0.8 %, 0.8 x 100 / 4.8 = 16.667 after it;
// +4 / -2 over 100 + 200: gm = 0, at the PVI's station itself.
TEST(VerticalCurve, TurningPointOnWhicheverPartHoldsIt) {
  struct Case {
    double pvi, g1, g2, l1, l2, station;
  };
  const std::vector<Case> cases = {
      {5650, 5, -3.5, 500, 0, 5694.118},   {1000, -3, 5, 200, 300, 925},
      {2000, 2, -4, 400, 100, 2016.667},   {2000, 4, -2, 100, 200, 2000},
      {2000, -0.1, 9, 300, 300, 1706.593},  // gm = 4.45 %: 0.1 x 300 / 4.55 = 6.593 past BVC
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.station);
    const VerticalCurve c(curveData(k.pvi, 100, k.g1, k.g2, k.l1, k.l2));
    const std::optional turn = c.turningPoint();
    ASSERT_TRUE(turn);
    EXPECT_NEAR(turn->station, k.station, kFeet);
    EXPECT_NEAR(turn->gradePercent, 0, 1E-9);
    const double side = c.isCrest() ? 1 : -1;
    for (double step : {-1.0, 1.0}) {
      const double s = turn->station + step;
      if (c.holds(s)) {
        EXPECT_GT(side * turn->elevation, side * c.at(s).elevation);
      }
    }
  }
}

// No turning point strictly inside: grades of one sign (the point lies beyond EVC or before
// BVC), or a level grade at either end (the point is that end).
TEST(VerticalCurve, NoTurningPointWhenTheGradeKeepsItsSign) {
  const std::vector<std::vector<double>> grades = {{4, 1},  {-4, -1}, {-1, -4},
                                                   {0, -2}, {3, 0},   {0, 2}};
  for (const auto& g : grades) {
    SCOPED_TRACE(::testing::Message() << g[0] << " to " << g[1]);
    const VerticalCurve c(curveData(3000, 200, g[0], g[1], 400, 100));
    EXPECT_FALSE(c.turningPoint());
    EXPECT_EQ(c.isCrest(), g[1] < g[0]);
  }
}

TEST(VerticalCurve, RefusesLengthsAndGradesThatMakeNoCurve) {
  struct Case {
    const char* name;
    double g2, l1, l2;
  };
  const std::vector<Case> cases = {
      {"L1 negative", -3.5, -500, 0}, {"L2 negative", -3.5, 500, -1}, {"L1 of 0", -3.5, 0, 300},
      {"L1 and L2 of 0", -3.5, 0, 0}, {"equal grades", 5, 500, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_THROW(VerticalCurve(curveData(5650, 1325, 5, k.g2, k.l1, k.l2)), InvalidData);
  }
  // An element that overflows a double is no solution.
  EXPECT_THROW(VerticalCurve(curveData(1E308, 0, 5, -3, 1E308, 1E308)), ArithmeticFault);
}

// Stations print to the thousandth: one within half a thousandth of BVC or EVC is on the
// curve, one further out is not.
TEST(VerticalCurve, HoldsTheStationsThatPrintFromBvcToEvc) {
  const VerticalCurve c(curveData(5650, 1325, 5, -3.5, 500, 0));
  EXPECT_TRUE(c.holds(5400));
  EXPECT_TRUE(c.holds(5399.9996));
  EXPECT_FALSE(c.holds(5399.999));
  EXPECT_TRUE(c.holds(5900.0004));
  EXPECT_FALSE(c.holds(5900.001));
}

// The same at the precision's typed stations, just inside and just outside kSameStation of
// BVC and EVC (a curve near station 100, where single precision carries the hundred-
// thousandths).
TEST(VerticalCurve, HoldsStationsStraddlingTheSameStationAtBothEnds) {
  const VerticalCurve c(curveData(150, 10, 2, -2, 50, 0));
  for (const double share : {0.9, 1.1}) {
    const double beyond = share * kSameStation;
    EXPECT_EQ(c.holds(toKept(c.bvcStation() - beyond)), share < 1) << share;
    EXPECT_EQ(c.holds(toKept(c.evcStation() + beyond)), share < 1) << share;
  }
}

std::vector<double> tableStations(const VerticalCurve& c, double interval) {
  const StationTable table(c, interval);
  std::vector<double> stations;
  for (int k = 0; k < table.rows(); ++k)
    stations.push_back(table.station(k));
  return stations;
}

TEST(VerticalCurve, TableHoldsBvcTheMultiplesStrictlyBetweenAndEvc) {
  struct Case {
    const char* name;
    double pvi, length, interval;
    std::vector<double> stations;
  };
  const std::vector<Case> cases = {
      {"ends on multiples", 5650, 500, 100, {5400, 5500, 5600, 5700, 5800, 5900}},
      {"ends between multiples", 100, 60, 12.5, {70, 75, 87.5, 100, 112.5, 125, 130}},
      {"an interval longer than the curve", 100, 60, 1000, {70, 130}},
      // 100 would print as BVC 99.9996, 200 as EVC 199.9996.
      {"multiples printing as the ends", 149.9996, 100, 100, {99.9996, 199.9996}},
      {"a multiple just inside", 149.999, 100, 100, {99.999, 100, 199.999}},
      {"negative stations", -50, 100, 25, {-100, -75, -50, -25, 0}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const VerticalCurve c(curveData(k.pvi, 0, 1, -1, k.length, 0));
    const std::vector<double> stations = tableStations(c, k.interval);
    ASSERT_EQ(stations.size(), k.stations.size());
    for (std::size_t i = 0; i < stations.size(); ++i)
      EXPECT_NEAR(stations[i], k.stations[i], 1E-9);
  }
}

// At most 10,000 rows: a curve from 0 to 9999 at every foot has exactly that many, one to
// 10000 one more. An interval too fine to step along the stations is refused too.
TEST(VerticalCurve, TableRefusesMoreThanTenThousandRows) {
  const VerticalCurve most(curveData(4999.5, 0, 1, -1, 9999, 0));
  EXPECT_EQ(StationTable(most, 1).rows(), 10000);
  const VerticalCurve longer(curveData(5000, 0, 1, -1, 10000, 0));
  EXPECT_THROW(StationTable(longer, 1), InvalidData);
  EXPECT_THROW(StationTable(longer, 1E-300), InvalidData);
  const VerticalCurve far(curveData(1E12, 0, 1, -1, 1E-3, 0));
  EXPECT_THROW(StationTable(far, 1E-4), InvalidData);
  EXPECT_THROW(StationTable(most, 0), InvalidData);
}

// The command in a session, in both precisions: the curve's entry alone decides whether VCV
// runs again; a "/" after stations does not repeat it, and the entry of stations is asked
// again until the quit answer or an empty entry.
TEST(VcvSession, OnlyTheCurvesEntryRepeatsTheCommand) {
  for (const PrecisionMode mode : {PrecisionMode::Single, PrecisionMode::Double}) {
    SCOPED_TRACE(mode == PrecisionMode::Single ? "single" : "double");
    const std::string screen = runSession(
        "VCV\n1000,100,-3,5,200,300,0\n925/\n900\n\nVCV\n1000,100,-3,5,200,300,0/\n"
        "\n2000,500,2,-4,400,100,0\nQ\nSTOP\n",
        mode);
    EXPECT_NE(
        screen.find("?925/\n     925.000     104.125    0.000\n             STA,STA,.....\n?900\n"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("?900\n     900.000     104.200   -0.600\n"
                          "             STA,STA,.....\n?\n*********************\nOPTION? VCV"),
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("?\n?2000,500,2,-4,400,100,0\nVERTICAL CURVE\n"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find("?Q\n*********************\nOPTION? STOP"), std::string::npos) << screen;
  }
}

// A curve whose ends overflow: in single precision 1E308 is no number and the entry is
// refused; in double precision it is a number, and the curve has no solution.
TEST(VcvSession, OverflowingCurveIsRefusedOrHasNoSolution) {
  const std::string entry = "VCV\n1E308,0,5,-3,1E308,1E308,0\nQ\nSTOP\n";
  const std::string single = runSession(entry, PrecisionMode::Single);
  EXPECT_NE(single.find("INVALID DATA"), std::string::npos) << single;
  const std::string twice = runSession(entry, PrecisionMode::Double);
  EXPECT_NE(twice.find("NO SOLUTION"), std::string::npos) << twice;
  EXPECT_EQ(twice.find("VERTICAL CURVE"), std::string::npos) << twice;
}

}  // namespace
}  // namespace korvelin::testing
