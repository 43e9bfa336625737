#include "traverse/closure.hpp"

#include <cmath>
#include <string>

#include "core/template.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The misclosure and the sums over the courses, kept precision, each rounded after every
// addition (the terms are formed in double precision). Every value is in feet: lat and dep are
// a course's latitude (north difference) and departure (east difference), d its length.
struct ClosureSums {
  Real northError = 0;  // how far north of the closing point the traverse ends (south: < 0)
  Real eastError = 0;   // how far east of it (west: < 0)
  Real length = 0;      // the sum of the d
  Real nn = 0;          // sum of lat² / d
  Real ee = 0;          // sum of dep² / d
  Real ne = 0;          // sum of lat × dep / d
};

// x / d for a course of length d. A course of length 0 has latitude and departure 0, and its
// terms vanish with it; they are taken as 0 rather than as 0 / 0.
double perLength(double x, double d) { return d == 0 ? 0 : x / d; }

Real addKept(Real sum, double term) { return static_cast<Real>(double{sum} + term); }

ClosureSums sumCourses(const Session& s, const Traverse& t) {
  const Point start = s.points.get(t.start);
  const Point closing = s.points.get(t.closing);
  ClosureSums sums;
  sums.eastError = static_cast<Real>(start.east - closing.east);
  sums.northError = static_cast<Real>(start.north - closing.north);
  for (const Course& c : t.courses) {
    const Point latDep = s.points.get(c.endPoint);
    const double lat = latDep.north;
    const double dep = latDep.east;
    const double d = c.length;
    sums.length = addKept(sums.length, d);
    sums.eastError = addKept(sums.eastError, dep);
    sums.northError = addKept(sums.northError, lat);
    sums.ne = addKept(sums.ne, perLength(dep * lat, d));
    sums.nn = addKept(sums.nn, perLength(lat * lat, d));
    sums.ee = addKept(sums.ee, perLength(dep * dep, d));
  }
  return sums;
}

void reportMisclosure(Session& s, const ClosureSums& sums) {
  static const Template kLength("TOTAL TRAVERSE LENGTH=########.### FEET");
  const Misclosure m{.north = double{sums.northError},
                     .east = double{sums.eastError},
                     .length = double{sums.length}};
  printMisclosure(s, m, PerfectClosure::Exact);
  s.console.printLine(kLength({sums.length}));
}

// The compass rule: each course's latitude and departure are corrected in proportion to its
// length. False when the traverse has no length to spread the misclosure over.
bool adjustByCompassRule(Session& s, const Traverse& t, const ClosureSums& sums) {
  if (sums.length == 0) return false;
  for (const Course& c : t.courses) {
    const Point latDep = s.points.get(c.endPoint);
    const Real north = (c.length * sums.northError) / sums.length;
    const Real east = (c.length * sums.eastError) / sums.length;
    s.points.set(c.endPoint, Point{latDep.north - double{north}, latDep.east - double{east}});
  }
  return true;
}

// Below this share of SNN × SEE the determinant of the normal equations is rounding noise:
// the courses are parallel, or there are fewer than two of them, and the lengths alone cannot
// take up the misclosure.
constexpr Real kUndeterminedShare = static_cast<Real>(1E-4);

// Least squares with the directions held: every course keeps its azimuth and changes its
// length by the factor 1 + t / d, where the stretch t = lat × a + dep × b (feet) takes up the
// misclosure; a and b (no unit) solve the normal equations
//   nn a + ne b = -northError,   ne a + ee b = -eastError.
// False when the normal equations have no solution.
bool adjustByLeastSquares(Session& s, const Traverse& t, const ClosureSums& sums) {
  const Real det = sums.nn * sums.ee - sums.ne * sums.ne;
  if (!(std::fabs(det) > kUndeterminedShare * std::fabs(sums.nn * sums.ee))) return false;
  const Real a = (sums.eastError * sums.ne - sums.northError * sums.ee) / det;
  const Real b = (sums.northError * sums.ne - sums.eastError * sums.nn) / det;
  for (const Course& c : t.courses) {
    const Point latDep = s.points.get(c.endPoint);
    const double lat = latDep.north;
    const double dep = latDep.east;
    const Real stretch = static_cast<Real>(lat * double{a} + dep * double{b});
    s.points.set(c.endPoint, Point{lat + perLength(double{stretch} * lat, c.length),
                                   dep + perLength(double{stretch} * dep, c.length)});
  }
  return true;
}

// Adjusts the latitudes and departures; false when the traverse could not be adjusted (the
// reason is reported).
bool adjust(Session& s, const Traverse& t, Real method, const ClosureSums& sums) {
  // A traverse that closes exactly needs no correction (both rules would give 0).
  if (sums.eastError == 0 && sums.northError == 0) return true;
  if (method != kCompassRule) {
    if (adjustByLeastSquares(s, t, sums)) return true;
    s.fail("LEAST SQUARES UNDETERMINED: COMPASS RULE USED");
  }
  if (adjustByCompassRule(s, t, sums)) return true;
  s.fail("TOTAL TRAVERSE LENGTH 0: NOT ADJUSTED");
  return false;
}

// Turns the latitudes and departures into coordinates, from the start point on.
void accumulate(Session& s, const Traverse& t) {
  Point at = s.points.get(t.start);
  for (const Course& c : t.courses) {
    const Point latDep = s.points.get(c.endPoint);
    at = Point{at.north + latDep.north, at.east + latDep.east};
    s.points.set(c.endPoint, at);
  }
}

}  // namespace

void printMisclosure(Session& s, const Misclosure& m, PerfectClosure rule) {
  static const Template kError("ERROR OF CLOSURE=#######.### FT.");
  static const Template kBearing("ERROR BEARING=! ### ## ## !");
  static const Template kPrecision("LINEAR PRECISION= 1:#######");
  const Real error = static_cast<Real>(std::sqrt(m.east * m.east + m.north * m.north));
  const std::string errorLine = kError({error});
  // From where the courses end towards the closing point.
  const PrintedBearing bearing = printedBearing(AzimuthFromDeltas(-m.north, -m.east));
  const bool perfect = rule == PerfectClosure::Exact ? error == 0 : errorLine == kError({0.0});
  s.console.printLine(errorLine);
  // A bearing of an error that prints as nothing means nothing.
  if (!(perfect && rule == PerfectClosure::AsPrinted)) {
    s.console.printLine(kBearing(
        {bearing.north, bearing.angle.deg, bearing.angle.min, bearing.angle.sec, bearing.east}));
  }
  if (perfect) {
    s.console.printLine("LINEAR PRECISION= PERFECT CLOSURE");
  } else {
    s.console.printLine(kPrecision({m.length / static_cast<double>(error)}));
  }
}

void closeTraverse(Session& s, const Traverse& t, Real method, ClosureEntrance entrance) {
  const ClosureSums sums = sumCourses(s, t);
  bool adjusted = true;
  if (entrance == ClosureEntrance::ReportAndAsk) {
    reportMisclosure(s, sums);
    adjusted = s.askKeyboard("ADJUST? (Y/N)") == "Y";
  }
  if (adjusted) adjusted = adjust(s, t, method, sums);
  accumulate(s, t);
  if (adjusted) s.console.printLine("TRAVERSE ADJUSTED");
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
