#include "curves/curve_fit.hpp"

#include <cmath>

#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Far below any angle a surveyor measures (about 2E-7 seconds of arc), far above the
// rounding left in angles computed from coordinates.
constexpr double kDegenerateTolerance = 1E-12;

}  // namespace

bool isDegenerateDeflection(Angle delta) {
  return std::fabs(std::remainder(delta.rad, kPi)) <= kDegenerateTolerance;
}

TangentFit fitBetweenTangents(Point back, Point pi, Point forward, Real tangent, Real radius,
                              std::optional<Point> existingPc) {
  TangentFit fit;
  fit.tangent = tangent;
  if (tangent == 0 && radius == 0) fit.tangent = toKept(Distance(existingPc.value(), pi));

  fit.backDistance = toKept(Distance(pi, back));
  const Real forwardDistance = toKept(Distance(pi, forward));
  if (fit.backDistance == 0 || forwardDistance == 0) throw ArithmeticFault{};

  const Azimuth backAzimuth = AzimuthFromDeltas(pi - back);
  fit.delta = WithinHalfTurn(AzimuthFromDeltas(forward - pi) - backAzimuth);
  if (isDegenerateDeflection(fit.delta)) throw ArithmeticFault{};
  const double halfTan = std::tan(fit.delta.rad / 2);

  if (fit.tangent == 0 && radius != 0) fit.tangent = toKept(std::fabs(halfTan * double{radius}));

  // The P.C. and P.T. lie the tangent length from the P.I. along each tangent; the
  // fractions of the tangents' lengths are in the kept precision.
  const Real backFraction = toKept(fit.tangent / fit.backDistance);
  const Real forwardFraction = toKept(fit.tangent / forwardDistance);
  const Delta toBack = back - pi;
  const Delta toForward = forward - pi;
  fit.pc = Point{pi.north + double{backFraction} * toBack.north,
                 pi.east + double{backFraction} * toBack.east};
  fit.pt = Point{pi.north + double{forwardFraction} * toForward.north,
                 pi.east + double{forwardFraction} * toForward.east};

  // The radius always follows from the tangent; its sign puts the centre on the right of the
  // back tangent for a curve to the right and on the left for one to the left.
  fit.radius = checked(double{fit.tangent} / halfTan);
  if (fit.radius == 0) throw ArithmeticFault{};
  fit.centre = polarStep(fit.pc, fit.radius, backAzimuth + Angle{kPi / 2});
  checked(fit.centre.north);
  checked(fit.centre.east);
  return fit;
}

DeflectionFit fitFromDeflection(Dms deflection, Real tangent, Real radius) {
  DeflectionFit fit;
  fit.delta = DMSToAngle(deflection);
  if (fit.delta.rad < 0 || isDegenerateDeflection(fit.delta)) throw ArithmeticFault{};
  const double halfTan = std::tan(fit.delta.rad / 2);
  fit.tangent = tangent;
  fit.radius = radius;
  if (tangent == 0) {
    fit.tangent = toKept(double{radius} * halfTan);
  } else if (radius == 0) {
    fit.radius = checked(double{tangent} / halfTan);
  }
  return fit;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
