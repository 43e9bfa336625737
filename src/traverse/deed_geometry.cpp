#include "traverse/deed_geometry.hpp"

#include <cmath>
#include <optional>

#include "core/circle_geometry.hpp"
#include "core/errors.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// +1 for a curve to the right, -1 to the left: the sign of its turn in azimuth.
double signOf(Turn t) { return t == Turn::Right ? 1 : -1; }

// The same direction within 0 up to a full turn.
Azimuth normalized(Azimuth a) {
  const double r = std::fmod(a.rad, kTwoPi);
  return Azimuth{r < 0 ? r + kTwoPi : r};
}

// A central angle a curve can have: more than 0 and less than a full turn.
bool isCentralAngle(Angle delta) { return delta.rad > 0 && delta.rad < kTwoPi; }

Point checkedPoint(Point p) { return Point{checked(p.north), checked(p.east)}; }

// The leg with every figure a later step uses checked to be finite.
DeedLeg checkedLeg(DeedLeg leg) {
  checked(leg.length);
  checked(leg.radius);
  checked(leg.delta.rad);
  checked(leg.arcLength);
  checkedPoint(leg.centre);
  checkedPoint(leg.end);
  checked(leg.endTangent.rad);
  return leg;
}

}  // namespace

bool DeedFigure::add(const DeedCall& call) {
  std::optional<DeedLeg> leg;
  if (const auto* l = std::get_if<LineCall>(&call)) {
    if (l->length >= 0) leg = line(*l);
  } else if (const auto* a = std::get_if<ArcLengthCurve>(&call)) {
    if (a->radius > 0 && a->arcLength > 0 && !legs_.empty()) {
      const Angle delta{a->arcLength / a->radius};
      if (isCentralAngle(delta)) leg = tangentCurve(a->radius, delta, a->turn);
    }
  } else if (const auto* c = std::get_if<CentralAngleCurve>(&call)) {
    if (c->radius > 0 && isCentralAngle(c->delta) && !legs_.empty()) {
      leg = tangentCurve(c->radius, c->delta, c->turn);
    }
  } else if (const auto* k = std::get_if<ChordCurve>(&call)) {
    if (k->radius != 0 && k->chord > 0 && k->chord / 2 <= std::fabs(k->radius)) {
      leg = chordCurve(*k);
    }
  }
  if (!leg) return false;
  legs_.push_back(checkedLeg(*leg));
  return true;
}

DeedLeg DeedFigure::line(const LineCall& c) const {
  DeedLeg leg;
  leg.direction = normalized(c.direction);
  leg.length = c.length;
  leg.arcLength = c.length;
  leg.end = polarStep(end(), c.length, leg.direction);
  leg.endTangent = leg.direction;
  return leg;
}

// The centre lies square to the arriving direction on the side the curve turns to; the chord
// turns by half the central angle, the leaving tangent by all of it.
DeedLeg DeedFigure::tangentCurve(double radius, Angle delta, Turn turn) const {
  const Point from = end();
  const Azimuth arriving = legs_.back().endTangent;
  const double side = signOf(turn);
  DeedLeg leg;
  leg.curve = true;
  leg.radius = radius;
  leg.delta = delta;
  leg.turn = turn;
  leg.arcLength = radius * delta.rad;
  leg.direction = normalized(arriving + 0.5 * side * delta);
  leg.length = 2 * radius * std::sin(delta.rad / 2);
  leg.centre = polarStep(from, radius, arriving + Angle{side * kPi / 2});
  leg.end = polarStep(from, leg.length, leg.direction);
  leg.endTangent = normalized(arriving + side * delta);
  return leg;
}

// The arc on the chord: its centre lies square to the chord's middle, on the side the curve
// turns to for the arc of at most 180 degrees and on the other side for the longer arc; the
// tangents at its ends make half the central angle with the chord.
DeedLeg DeedFigure::chordCurve(const ChordCurve& c) const {
  const Point from = end();
  const double side = signOf(c.turn);
  const bool longArc = c.radius < 0;
  const double radius = std::fabs(c.radius);
  const double half = c.chord / 2;
  const double minor = 2 * std::asin(half / radius);
  DeedLeg leg;
  leg.curve = true;
  leg.radius = radius;
  leg.delta = Angle{longArc ? kTwoPi - minor : minor};
  leg.turn = c.turn;
  leg.arcLength = radius * leg.delta.rad;
  leg.direction = normalized(c.chordDirection);
  leg.length = c.chord;
  const Point middle = polarStep(from, half, leg.direction);
  const double rise = std::sqrt((radius - half) * (radius + half));
  const double centreSide = longArc ? -side : side;
  leg.centre = polarStep(middle, rise, leg.direction + Angle{centreSide * kPi / 2});
  leg.end = polarStep(from, c.chord, leg.direction);
  leg.endTangent = normalized(leg.direction + 0.5 * side * leg.delta);
  return leg;
}

double DeedFigure::perimeter() const {
  double sum = 0;
  for (const DeedLeg& leg : legs_)
    sum += leg.arcLength;
  return checked(sum);
}

// Coordinates are taken from the point of beginning, so that large grid coordinates lose no
// digits to the products. Both the polygon and the segments are signed so that a figure run
// clockwise counts positive: a curve to the right then bulges out of it.
double DeedFigure::area() const {
  double twicePolygon = 0;
  double segments = 0;
  Delta from{};
  for (const DeedLeg& leg : legs_) {
    const Delta to = leg.end - start_;
    twicePolygon += from.north * to.east - to.north * from.east;
    from = to;
    if (leg.curve) {
      segments += signOf(leg.turn) * SegmentArea(leg.radius, leg.delta);
    }
  }
  return checked(std::fabs(twicePolygon / 2 + segments));
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
