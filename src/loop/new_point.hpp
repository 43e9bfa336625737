#pragma once

// A point computed by a command is stored first and printed from the store, so that its line
// shows the coordinates as kept.

#include <initializer_list>
#include <optional>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
class Template;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// Stores `at` as point `p` and prints the point line of `p` as stored.
void storeNewPoint(Session& s, int p, Point at);
// The same with the five fields of the point line in another layout (DVA's).
void storeNewPoint(Session& s, int p, Point at, const Template& form);
// The same for a computation that may have no solution: none gives the bell and
// "NO SOLUTION", and nothing is stored.
void storeNewPoint(Session& s, int p, const std::optional<Point>& solution);

// Points computed together (the two ends of PLL, the two touching points of TAN): all are
// stored, in the order given, and then their lines are printed from the store in the same
// order, so that a point given twice shows its last value in both lines.
struct NewPoint {
  int number = 0;
  Point at;
};
void storeNewPoints(Session& s, std::initializer_list<NewPoint> points);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
