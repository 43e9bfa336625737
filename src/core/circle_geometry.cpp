#include "core/circle_geometry.hpp"

#include <cmath>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr double kParallelSine = 1E-9;

// The point `from` + t (`to` - `from`).
Point alongCentreLine(Point from, Point to, double t) {
  const Delta d = to - from;
  return Point{from.north + t * d.north, from.east + t * d.east};
}

}  // namespace

bool LinesParallel(double m1, double m2) {
  // The sine of the angle between the directions (1, m1) and (1, m2).
  return std::fabs(m1 - m2) <= kParallelSine * std::hypot(1.0, m1) * std::hypot(1.0, m2);
}

std::optional<Point> IntersectLines(Point p1, double m1, Point p2, double m2) {
  if (LinesParallel(m1, m2)) return std::nullopt;
  return IntersectSlopeLines(p1, m1, p2, m2);
}

std::optional<Point> IntersectCircles(Point c1, Real r1, Point c2, Real r2, Side side) {
  const Real sign = signOf(side);
  const double d = Distance(c1, c2);
  if (d == 0 || r1 == 0 || r2 == 0) return std::nullopt;
  // Squares and doubled radii in the kept precision, as the radii were typed.
  const Real r1Squared = r1 * r1;
  const Real r2Squared = r2 * r2;
  const Real twoR1 = 2 * r1;
  const Real twoR2 = 2 * r2;
  // Cosines of the triangle's angles at the two centres.
  const double cos1 = (double{r1Squared} - double{r2Squared} + d * d) / (double{twoR1} * d);
  const double cos2 = (double{r2Squared} - double{r1Squared} + d * d) / (double{twoR2} * d);

  if (!(std::fabs(cos1) <= 1)) return std::nullopt;
  const Angle at1 = AzimuthFromDeltas(cos1, std::sqrt(1 - cos1 * cos1)).asAngle();
  const Azimuth ray1 = AzimuthFromDeltas(c2 - c1) + sign * at1;
  if (!(std::fabs(cos2) <= 1)) return std::nullopt;
  const Angle at2 = AzimuthFromDeltas(cos2, std::sqrt(1 - cos2 * cos2)).asAngle();
  const Azimuth ray2 = AzimuthFromDeltas(c1 - c2) - sign * at2;

  // Touching circles: a ray along the centre line would meet the other ray at the other
  // centre, so the touching point is taken on the centre line at the radius instead.
  if (std::fabs(cos1) == 1) return alongCentreLine(c1, c2, double{r1} * cos1 / d);
  if (std::fabs(cos2) == 1) return alongCentreLine(c2, c1, double{r2} * cos2 / d);
  return IntersectSlopeLines(c1, SlopeOf(ray1), c2, SlopeOf(ray2));
}

std::optional<LineCircleCrossing> IntersectCircleLine(Point centre, Real radius, Point onLine,
                                                      Azimuth direction) {
  if (radius == 0) return std::nullopt;
  const Real d = toKept(Distance(onLine, centre));
  const Azimuth toCentre = AzimuthFromDeltas(centre - onLine);
  // Sine of the angle at a crossing between the line and the radius to it.
  const double q = std::sin((toCentre - direction).rad) * double{d} / double{radius};
  if (!(std::fabs(q) <= 1)) return std::nullopt;
  const double c = std::sqrt(1 - q * q);
  auto crossing = [&](double cosine) {
    const Angle phi = AzimuthFromDeltas(cosine, q).asAngle();
    return polarStep(centre, radius, direction - phi);
  };
  return LineCircleCrossing{crossing(c), crossing(-c)};
}

Point NearerCrossing(const LineCircleCrossing& crossing, Point reference) {
  const Real toAhead = toKept(Distance(crossing.ahead, reference));
  const Real toBehind = toKept(Distance(crossing.behind, reference));
  return toBehind < toAhead - static_cast<Real>(kSameDistance) ? crossing.behind : crossing.ahead;
}

std::optional<Azimuth> CommonTangentDirection(Point c1, Real r1, Point c2, Real r2, Side side,
                                              TangentKind kind) {
  const Azimuth centreLine = AzimuthFromDeltas(c2 - c1);
  const Real d = toKept(Distance(c1, c2));
  if (d == 0) return std::nullopt;
  // Sine and cosine of the angle between the centre line and the tangent, kept precision.
  const Real q = (r1 - signOf(kind) * r2) / d;
  if (!(std::fabs(q) <= 1)) return std::nullopt;
  const Real c = std::sqrt(1 - q * q);
  const Angle beta = AzimuthFromDeltas(c, q).asAngle();
  return centreLine - signOf(side) * beta;
}

Point TouchingPoint(Point centre, Real signedRadius, Azimuth tangent) {
  return Point{centre.north - tangent.sin() * double{signedRadius},
               centre.east + tangent.cos() * double{signedRadius}};
}

ArcRadii RadiiOf(Point centre, Point p1, Point p2) {
  return ArcRadii{Distance(centre, p1), Distance(centre, p2)};
}

Angle MinorArcAngle(Azimuth a1, Azimuth a2) {
  return Angle{std::fabs(WithinHalfTurn(a2 - a1).rad)};
}

Angle ClockwiseSweep(Azimuth from, Azimuth to) {
  double delta = (to - from).rad;
  if (delta < 0) delta += kTwoPi;
  return Angle{delta};
}

double SegmentArea(double radius, Angle centralAngle) {
  return radius * radius * (centralAngle.rad - std::sin(centralAngle.rad)) / 2;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
