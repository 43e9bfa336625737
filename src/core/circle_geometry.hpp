#pragma once

// Geometry of the intersection and arc commands: lines in slope form, circles meeting
// circles and lines, common tangents, and angles along arcs. Pure functions on coordinates;
// the commands fetch, store and print. A figure that has no solution gives nullopt.

#include <cmath>
#include <optional>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Two lines in slope form (change of east per unit change of north) are parallel when the
// sine of the angle between them is below 1E-9 (a ten-thousandth of a second of arc). Far
// below any typed direction, this catches what the 1E-30 guard of an east-west slope and the
// system's decimal pi turn into slightly different slopes: two east-west lines of different
// lengths, or an azimuth and its reverse.
bool LinesParallel(double m1, double m2);

// Intersection of the line through p1 with slope m1 and the line through p2 with slope m2;
// nullopt for parallel lines.
std::optional<Point> IntersectLines(Point p1, double m1, Point p2, double m2);

// The side of a direction, seen along it: which of two solutions a circle figure takes.
enum class Side { Right, Left };
// The common tangents of two circles: an external one keeps both circles on one side of it,
// an internal one passes between them.
enum class TangentKind { External, Internal };

// The factors the formulas turn these into: 1 for the right (clockwise, as azimuths grow) and
// for an external tangent, -1 for the left and for an internal one.
inline Real signOf(Side side) { return side == Side::Right ? 1 : -1; }
inline Real signOf(TangentKind kind) { return kind == TangentKind::External ? 1 : -1; }

// Intersection of the circle around c1 with radius r1 and the circle around c2 with radius
// r2, on the given side of the direction from c1 to c2. Each centre sends a ray at the angle
// that the triangle c1, c2, X has there, and the rays are intersected. Circles that touch give
// the touching point; circles that do not meet, a zero radius or coincident centres give
// nullopt.
std::optional<Point> IntersectCircles(Point c1, Real r1, Point c2, Real r2, Side side);

// The two points where the line through `onLine` with direction `direction` meets the circle
// around `centre` with radius `radius`: `ahead` lies further along the direction, `behind`
// before it; a touching line gives the touching point twice. nullopt when the line misses
// the circle or the radius is zero.
struct LineCircleCrossing {
  Point ahead;
  Point behind;
};
std::optional<LineCircleCrossing> IntersectCircleLine(Point centre, Real radius, Point onLine,
                                                      Azimuth direction);

// Distances to a near point closer than this are equal. Single precision rounds equal
// distances to the same value; double precision's differ in their last bits, which would
// pick either crossing by chance.
inline constexpr double kSameDistance = kDoublePrecision ? 0.0005 : 0;

// Of the two crossings, the one nearer to `reference`; equal distances (to the kept precision,
// within kSameDistance) keep `ahead`.
Point NearerCrossing(const LineCircleCrossing& crossing, Point reference);

// Direction of the common tangent of two circles of the given kind that runs from the first
// circle towards the second, passing the first circle on the given side seen from c1 towards
// c2. nullopt when no tangent of that kind exists or the centres coincide.
std::optional<Azimuth> CommonTangentDirection(Point c1, Real r1, Point c2, Real r2, Side side,
                                              TangentKind kind);

// The point at `signedRadius` from `centre` along the normal to the right of `tangent`
// (a negative radius goes to the left).
Point TouchingPoint(Point centre, Real signedRadius, Azimuth tangent);

// Two points meant to lie on one arc agree on its radius when their distances from the centre
// differ by less than this: a hundredth of a foot, the last place to which distances are
// measured in the field, so that a larger difference is a mistake in the data worth showing.
inline constexpr double kRadiusTolerance = 0.01;  // feet

// The distances of two points of an arc from its centre.
struct ArcRadii {
  double first = 0;
  double second = 0;

  bool differ() const { return std::fabs(first - second) >= kRadiusTolerance; }
  // The radius the arc is worked with.
  double mean() const { return (first + second) / 2; }
};
ArcRadii RadiiOf(Point centre, Point p1, Point p2);

// Central angle of the minor arc between two directions from the centre, 0 to pi.
Angle MinorArcAngle(Azimuth a1, Azimuth a2);

// Clockwise sweep from direction `from` to direction `to`, 0 up to (not including) 2 pi.
Angle ClockwiseSweep(Azimuth from, Azimuth to);

// Area of the circular segment between an arc of `centralAngle` and its chord.
double SegmentArea(double radius, Angle centralAngle);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
