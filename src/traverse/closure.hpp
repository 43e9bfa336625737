#pragma once

// Closure and position adjustment of a traverse whose courses' latitudes and departures stand
// in the store slots of their end points. Reports the linear misclosure (for TAJ), adjusts by
// the compass rule or by least squares with every direction held, and leaves the coordinates
// of the traverse points in the store.

#include "core/precision.hpp"
#include "traverse/traverse.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

enum class ClosureEntrance {
  ReportAndAsk,  // TAJ: report the misclosure and ask before adjusting
  AdjustAtOnce,  // PAJ: adjust without a report
};

// The adjustment method 2 selects the compass rule, every other value least squares.
inline constexpr Real kCompassRule = 2;

void closeTraverse(Session& s, const Traverse& t, Real method, ClosureEntrance entrance);

// How far north and east of the closing point a chain of courses ends, and its length.
struct Misclosure {
  double north = 0;
  double east = 0;
  double length = 0;
};

// When the precision line reads PERFECT CLOSURE instead of a ratio.
enum class PerfectClosure {
  Exact,      // an error of closure of exactly 0
  AsPrinted,  // an error of closure that prints as 0.000; no error bearing is printed then
};

// The error of closure, its bearing from where the courses end towards the closing point, and
// the linear precision, a line each.
void printMisclosure(Session& s, const Misclosure& m, PerfectClosure rule);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
