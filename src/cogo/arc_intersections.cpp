// ARR, ALI and AZB: a new point where a circle around a stored centre meets another circle
// (ARR) or a straight line through stored points (ALI) or through a stored point in a given
// direction (AZB). When the figures do not meet nothing is stored.

#include "cogo/commands.hpp"
#include "core/circle_geometry.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleArr(Session& s) {
  withDataEntry(s, FormatHelp::CirclesCrossing, [&](const DataEntry& e) {
    e.expectCount(6);
    const Side side = e.plusOrMinus(6, Side::Right, Side::Left);
    const int p = e.point(1);
    const Point c1 = s.input(e.point(2));
    const Point c2 = s.input(e.point(4));
    storeNewPoint(s, p, IntersectCircles(c1, e.value(3), c2, e.value(5), side));
  });
}

namespace {

// How the line of ALI and AZB is given.
enum class LineGiven { ByTwoPoints, ByDirection };

void intersectCircleAndLine(Session& s, LineGiven given) {
  const bool byDirection = given == LineGiven::ByDirection;
  const FormatHelp reminder =
      byDirection ? FormatHelp::CircleAndDirection : FormatHelp::CircleAndLine;
  withDataEntry(s, reminder, [&](const DataEntry& e) {
    e.expectCount(byDirection ? 9 : 6);
    const int p = e.point(1);
    const Point centre = s.input(e.point(2));
    const Real radius = e.value(3);
    const Point onLine = s.input(e.point(4));
    Azimuth direction;
    Point near;
    if (byDirection) {
      direction = DirectionFromQuad(e.value(5), e.dms(6));
      near = s.input(e.point(9));
    } else {
      direction = AzimuthFromDeltas(s.input(e.point(5)) - onLine);
      near = s.input(e.point(6));
    }
    const auto crossing = IntersectCircleLine(centre, radius, onLine, direction);
    storeNewPoint(s, p, crossing ? std::optional(NearerCrossing(*crossing, near)) : std::nullopt);
  });
}

}  // namespace

void handleAli(Session& s) { intersectCircleAndLine(s, LineGiven::ByTwoPoints); }

void handleAzb(Session& s) { intersectCircleAndLine(s, LineGiven::ByDirection); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
