#pragma once

// Plane geometry of the elementary commands that is worth testing on its own: the single-
// precision rounding of printed and stored distances, the foot of a perpendicular and the
// side of a line on which a point lies.

#include <cmath>
#include <limits>

#include "core/angles.hpp"
#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The foot of the perpendicular dropped from `c` onto the line through `a` and `b`, found as
// the intersection of the line (slope through `b`) with its perpendicular through `c`. A
// north-south line has no finite slope for its perpendicular; its foot is taken directly.
// Coincident `a` and `b` define no line and raise ArithmeticFault.
Point PerpendicularFoot(Point a, Point b, Point c);

// Twice the signed area of the triangle a, b, c: positive when `c` lies to the right of the
// line seen from `a` towards `b`, zero on the line.
double SideOfLine(Point a, Point b, Point c);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
