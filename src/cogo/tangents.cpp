// TAN: the two touching points of one of the four common tangents of two circles.

#include <cmath>

#include "cogo/circle_geometry.hpp"
#include "geom/point_line.hpp"
#include "loop/command_frame.hpp"
#include "loop/handlers.hpp"

namespace korvelin {

void handleTan(Session& s) {
  withDataEntry(s, 7, [&](const DataEntry& e) {
    e.expectCount(8);
    const float side = e.value(7);
    const float kind = e.value(8);
    if (std::fabs(side) != 1 || std::fabs(kind) != 1) throw InvalidData{};
    const int t1 = e.point(1);
    const int centre1 = e.point(2);
    const float r1 = e.value(3);
    const int t2 = e.point(4);
    const float r2 = e.value(6);
    const Point c1 = s.input(centre1);
    const Point c2 = s.input(e.point(5));
    const auto tangent = CommonTangentDirection(c1, r1, c2, r2, side, kind);
    if (!tangent) {
      s.fail("NO SOLUTION");
      return;
    }
    const float r2Signed = r2 * side;
    s.points.set(t2, TouchingPoint(c2, kind * r2Signed, *tangent));
    // The first centre is read again: the second touching point may have replaced it.
    s.points.set(t1, TouchingPoint(s.points.get(centre1), r1 * side, *tangent));
    PrintPointLine(s.console, t1, s.points.get(t1));
    PrintPointLine(s.console, t2, s.points.get(t2));
  });
}

}  // namespace korvelin
