#pragma once

// Fitting a circular curve at a point of intersection (P.I.): between two tangents given by
// stored points, or from a given deflection angle. Nothing here touches the point store; a
// curve that cannot be fitted raises ArithmeticFault.

#include <optional>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The deflection angle is degenerate when it is a whole number of half turns (to within
// rounding): the tangents run straight on or turn back on themselves, and the tangent of
// half the angle is 0 or has no value.
bool isDegenerateDeflection(Angle delta);

struct TangentFit {
  Angle delta;        // positive to the right, negative to the left
  Real tangent = 0;   // P.I. to P.C. and to P.T.
  double radius = 0;  // signed: negative for a curve to the left
  Real backDistance = 0;
  Point pc;
  Point pt;
  Point centre;
};

// The curve between the back tangent (back to pi) and the forward tangent (pi to forward).
// `tangent` and `radius` are the values typed, 0 for one not given; the tangent wins when
// both are given. When both are 0 the tangent is the distance from `existingPc` to the P.I.
TangentFit fitBetweenTangents(Point back, Point pi, Point forward, Real tangent, Real radius,
                              std::optional<Point> existingPc);

struct DeflectionFit {
  Angle delta;
  Real tangent = 0;
  double radius = 0;
};

// The curve of a given deflection angle (it must be positive) with a tangent or a radius or
// both (not both 0): a missing one follows from the other; both given are used unchanged.
DeflectionFit fitFromDeflection(Dms deflection, Real tangent, Real radius);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
