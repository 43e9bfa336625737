/*
 * Stores a computed point and prints it as read back from the store; the optional overload
 * forwards only an existing solution.
 */
#include "points/new_point.hpp"

#include "geom/point_line.hpp"
#include "loop/session.hpp"

namespace korvelin {

void storeNewPoint(Session& s, int p, Point at) {
  s.points.set(p, at);
  PrintPointLine(s.console, p, s.points.get(p));
}

void storeNewPoint(Session& s, int p, const std::optional<Point>& solution) {
  if (!solution) {
    s.fail("NO SOLUTION");
    return;
  }
  storeNewPoint(s, p, *solution);
}

}  // namespace korvelin
