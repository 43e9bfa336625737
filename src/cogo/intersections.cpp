// PTS and ZBI: a new point where two straight lines cross, each line given by two stored
// points (PTS) or by a stored point and a direction (ZBI). The lines are unbounded.

#include "cogo/commands.hpp"
#include "core/circle_geometry.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Stores the crossing of the two lines under `p` and prints it; parallel lines have none.
void storeCrossing(Session& s, int p, Point p1, double m1, Point p2, double m2) {
  storeNewPoint(s, p, IntersectLines(p1, m1, p2, m2));
}

}  // namespace

void handlePts(Session& s) {
  withDataEntry(s, FormatHelp::LinesCrossing, [&](const DataEntry& e) {
    e.expectCount(5);
    const int p = e.point(1);
    const Point a = s.input(e.point(2));
    const Point b = s.input(e.point(3));
    const Point c = s.input(e.point(4));
    const Point d = s.input(e.point(5));
    storeCrossing(s, p, a, SlopeBetween(a, b), c, SlopeBetween(c, d));
  });
}

void handleZbi(Session& s) {
  withDataEntry(s, FormatHelp::DirectionsCrossing, [&](const DataEntry& e) {
    e.expectCount(11);
    const int p = e.point(1);
    const Point a = s.input(e.point(2));
    const Point b = s.input(e.point(7));
    const Azimuth first = DirectionFromQuad(e.value(3), e.dms(4));
    const Azimuth second = DirectionFromQuad(e.value(8), e.dms(9));
    storeCrossing(s, p, a, SlopeOf(first), b, SlopeOf(second));
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
