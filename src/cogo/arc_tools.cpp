// CPA, ARC and DVA: a point along an arc, the minor arc's length and segment area, and the
// division of an arc swept clockwise into equal parts. Angles on a circle are azimuths seen
// from its centre; clockwise is increasing azimuth.

#include <cmath>
#include <optional>

#include "cogo/commands.hpp"
#include "core/circle_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/arc_radius.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleCpa(Session& s) {
  withDataEntry(s, FormatHelp::PointOnArc, [&](const DataEntry& e) {
    e.expectCount(4);
    const Point centre = s.input(e.point(1));
    const Point start = s.input(e.point(2));
    const int p = e.point(3);
    const double radius = Distance(centre, start);
    // A centre and start at the same place give no direction to start from, and the division below
    // would be by zero.
    if (radius == 0) {
      s.fail("NO SOLUTION");
      return;
    }
    // Arc length over radius is the angle in radians, added clockwise: 50 along a radius of 100
    // turns 0.5, so a start due north of the centre gives a point at azimuth 0.5.
    const Azimuth at = AzimuthFromDeltas(start - centre) + Angle{double{e.value(4)} / radius};
    storeNewPoint(s, p, polarStep(centre, radius, at));
  });
}

void handleArc(Session& s) {
  withDataEntry(s, FormatHelp::ArcLength, [&](const DataEntry& e) {
    if (e.count() < 3 || e.count() > 4) throw InvalidData{};
    const int centreNumber = e.point(1);
    const int p1 = e.point(2);
    const int p2 = e.point(3);
    const bool keepLength = e.count() == 4;
    // The register number is read before the radius is confirmed, so a bad one refuses the entry
    // before any result is kept or printed.
    const int reg = keepLength ? e.whole(4, 0, kHighestRegister) : 0;
    const Point centre = s.input(centreNumber);
    const Point a = s.input(p1);
    const Point b = s.input(p2);
    const auto radius = confirmedArcRadius(s, centreNumber, centre, a, b);
    // Without a confirmed radius the register stays as it was and nothing is printed.
    if (!radius) return;
    const Angle delta = MinorArcAngle(AzimuthFromDeltas(a - centre), AzimuthFromDeltas(b - centre));
    // Radius times radians: a quarter circle of radius 100 gives 157.080. The register takes this
    // through toKept, while the printed line uses it directly.
    const double length = *radius * delta.rad;
    if (keepLength) s.registers.setDistance(reg, toKept(length));
    static const Template kLength("ARC LENGTH=#######.### FT.       ARC ###-###     CENTER ###");
    static const Template kArea("SEGMENT AREA=#######.### SQ.FT.");
    s.console.printLine(kLength({length, p1, p2, centreNumber}));
    s.console.printLine(kArea({SegmentArea(*radius, delta)}));
  });
}

void handleDva(Session& s) {
  withDataEntry(s, FormatHelp::ArcDivision, [&](const DataEntry& e) {
    if (e.count() < 4) throw InvalidData{};
    const int arcs = e.whole(4, 1, kMostEntryValues);
    // The entry holds start, centre, end, the number of arcs and one new point fewer than arcs: 4
    // arcs need 7 values, the new points in places 5 to 7. One arc needs none and stores nothing.
    e.expectCount(arcs + 3);
    for (int k = 5; k <= e.count(); ++k)
      e.point(k);  // refuse the entry before storing
    // The three points are copied before the loop, so a new point that takes the number of one of
    // them does not shift those after it.
    const Point start = s.input(e.point(1));
    const int centreNumber = e.point(2);
    const Point centre = s.input(centreNumber);
    const Point end = s.input(e.point(3));
    const auto radius = confirmedArcRadius(s, centreNumber, centre, start, end);
    if (!radius) return;
    const Azimuth first = AzimuthFromDeltas(start - centre);
    // The sweep may pass north: from 350 to 80 degrees it is 90, and 3 arcs put the new points at
    // 20 and 50 degrees.
    const double step = ClockwiseSweep(first, AzimuthFromDeltas(end - centre)).rad / arcs;
    static const Template kDivision("PT.  ###  #######.### !  #######.### !");
    for (int i = 1; i < arcs; ++i) {
      const int p = e.point(i + 4);
      // Each azimuth is counted from the first rather than from the point before, so rounding does
      // not build up along the arc.
      storeNewPoint(s, p, polarStep(centre, *radius, first + Angle{i * step}), kDivision);
    }
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
