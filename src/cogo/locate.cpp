// LZB, LAD, PLL and LLN: new points from stored points, a distance and a direction.

#include "cogo/commands.hpp"
#include "core/line_geometry.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// What LAD's angle is turned from, told by the sign of the angle kind typed (1 or -1 as the
// reminder asks; any value of that sign will do).
enum class TurnedFrom {
  Backsight,          // positive: the direction from the station to the backsight
  BacksightProduced,  // negative: the backsight line produced beyond the station
  Neither,            // 0: no line; the reference direction comes out due west
};

TurnedFrom turnedFromOf(Real kind) {
  if (kind > 0) return TurnedFrom::Backsight;
  if (kind < 0) return TurnedFrom::BacksightProduced;
  return TurnedFrom::Neither;
}

// The factor of the differences from the station to the backsight in the reference direction.
double factorOf(TurnedFrom from) {
  if (from == TurnedFrom::Backsight) return 1;
  if (from == TurnedFrom::BacksightProduced) return -1;
  return 0;
}

// The direction the angle is turned from.
Azimuth referenceOf(TurnedFrom from, Point station, Point backsight) {
  const double k = factorOf(from);
  const Delta d = backsight - station;
  return AzimuthFromDeltas(k * d.north, k * d.east);
}

}  // namespace

// From a point along an azimuth (quadrant 0) or a quadrant bearing, at a distance.
void handleLzb(Session& s) {
  withDataEntry(s, FormatHelp::LocateByDirection, [&](const DataEntry& e) {
    e.expectCount(7);
    const Point from = s.input(e.point(1));
    const int p = e.point(2);
    const Azimuth azimuth = DirectionFromQuad(e.value(4), e.dms(5));
    storeNewPoint(s, p, polarStep(from, e.value(3), azimuth));
  });
}

// From a station along an angle turned from a backsight (kind 1) or a deflection from the
// backsight line produced beyond the station (kind -1).
void handleLad(Session& s) {
  withDataEntry(s, FormatHelp::LocateByAngle, [&](const DataEntry& e) {
    e.expectCount(8);
    const Point station = s.input(e.point(1));
    const Point backsight = s.input(e.point(2));
    const int p = e.point(3);
    const Azimuth reference = referenceOf(turnedFromOf(e.value(8)), station, backsight);
    const Azimuth azimuth = reference + DMSToAngle(e.dms(5));
    storeNewPoint(s, p, polarStep(station, e.value(4), azimuth));
  });
}

// Both ends of a line offset to the right (positive) or left (negative) of it.
void handlePll(Session& s) {
  withDataEntry(s, FormatHelp::ParallelLine, [&](const DataEntry& e) {
    e.expectCount(5);
    const int a = e.point(1);
    const int b = e.point(2);
    const Point first = s.input(a);
    const Point second = s.input(b);
    const int p = e.point(4);
    const int q = e.point(5);
    const double offset = e.value(3);
    const Azimuth azimuth = AzimuthFromDeltas(second - first) + Angle{kPi / 2};
    const Point firstEnd = polarStep(first, offset, azimuth);
    // When the first new point replaces the second given point, the second new point is
    // offset from there.
    const Point secondEnd = polarStep(p == b ? firstEnd : second, offset, azimuth);
    storeNewPoints(s, {{p, firstEnd}, {q, secondEnd}});
  });
}

// Along the line through two points, a distance from the first (negative: behind it).
void handleLln(Session& s) {
  withDataEntry(s, FormatHelp::LocateAlongLine, [&](const DataEntry& e) {
    e.expectCount(4);
    const Point first = s.input(e.point(1));
    const Point second = s.input(e.point(2));
    const int p = e.point(3);
    const Real length = toKept(Distance(first, second));
    if (length == 0) throw ArithmeticFault{};  // coincident points give no direction
    const Real f = e.value(4) / length;
    const Delta d = second - first;
    storeNewPoint(s, p, Point{first.north + double{f} * d.north, first.east + double{f} * d.east});
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
