#include "core/angles.hpp"

#include <cmath>
#include <cstdint>

#include "core/errors.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// An angle closer to 0 than this (about 2 thousandths of a second of arc) is what rounding
// leaves of the difference of two equal directions: it is taken as 0, so that it prints as
// 0 0 0 and not as 359 59 60.
constexpr double kZeroAngle = 1E-8;  // radians

// An azimuth on the boundary of two quadrants is given the quadrant before it (east is N 90 E,
// south is S 0 E): the boundary is moved back by this, far below a printed second and far
// above the rounding of directions computed with the system's pi.
constexpr double kQuadrantNudge = 1E-7;  // radians, doubled

// Added to the north difference of a slope, so that an east-west line (north difference 0)
// gets a very large slope instead of an infinite one; far below any coordinate difference.
constexpr double kEastWestGuard = 1E-30;  // feet

}  // namespace

double Distance(Point a, Point b) {
  const double dE = b.east - a.east;
  const double dN = b.north - a.north;
  return std::sqrt(dE * dE + dN * dN);
}

Azimuth AzimuthFromDeltas(double dNorth, double dEast) {
  if (dNorth == 0) return Azimuth{dEast > 0 ? kPi / 2 : 3 * kPi / 2};
  double a = std::atan(dEast / dNorth);
  if (dNorth < 0) a += kPi;
  return Azimuth{a};
}

Angle WithinHalfTurn(Angle a) {
  if (a.rad < -kPi) return Angle{a.rad + kTwoPi};
  if (a.rad > kPi) return Angle{a.rad - kTwoPi};
  return a;
}

namespace {

// M/60 + S/3600 + D in the kept precision.
Real decimalDegrees(Dms d) {
  const Real fraction = d.min / Real{60} + d.sec / Real{3600};
  return fraction + d.deg;
}

// Beyond this magnitude a double holds no fraction; below it, its whole part fits a 64-bit
// integer exactly.
constexpr double kNoFraction = 0x1p52;

// std::trunc and std::floor, through a 64-bit integer for the magnitudes of angles in degrees
// and minutes (the library's call is slower); the sign of a zero is kept.
[[gnu::always_inline]] inline double wholeTowardZero(double v) {
  if (!(std::fabs(v) < kNoFraction)) return std::trunc(v);
  return std::copysign(static_cast<double>(static_cast<std::int64_t>(v)), v);
}

[[gnu::always_inline]] inline double wholeBelow(double v) {
  if (!(std::fabs(v) < kNoFraction)) return std::floor(v);
  const double t = static_cast<double>(static_cast<std::int64_t>(v));
  return std::copysign(t > v ? t - 1 : t, v);
}

// Splits decimal degrees into D, M, S; `whole` truncates or floors the parts.
template <typename Whole>
Dms splitDegrees(double deg, Whole whole) {
  const double d = whole(deg);
  const double t = (deg - d) * 60;
  double m = whole(t);
  Real s = static_cast<Real>((t - m) * 60);
  double dd = d;
  if (s > Real{59.5}) {
    s = 0;
    m += 1;
    if (m == 60) {
      m = 0;
      dd += 1;
    }
  }
  return Dms{static_cast<Real>(dd), static_cast<Real>(m), s};
}

}  // namespace

Angle DMSToAngle(Dms dms) {
  if (dms.deg < 0 || dms.min < 0 || dms.sec < 0) {
    dms = Dms{-std::fabs(dms.deg), -std::fabs(dms.min), -std::fabs(dms.sec)};
  }
  return Angle{static_cast<double>(decimalDegrees(dms)) / kDegreesPerRadian};
}

Dms AngleToDMS(Angle angle) {
  double a = angle.rad;
  if (std::fabs(a) < kZeroAngle) a = 0;
  if (a < 0) {
    a += kTwoPi;
  } else if (a > kTwoPi) {
    a -= kTwoPi;
  }
  return splitDegrees(a * kDegreesPerRadian, [](double v) { return wholeTowardZero(v); });
}

Azimuth BearingToAzimuth(int quadrant, Dms dms) {
  const double b = static_cast<double>(decimalDegrees(dms)) / kDegreesPerRadian;
  switch (quadrant) {
    case 2:
      return Azimuth{kPi - b};
    case 3:
      return Azimuth{kPi + b};
    case 4:
      return Azimuth{kTwoPi - b};
    default:
      return Azimuth{b};
  }
}

Bearing AzimuthToBearing(Azimuth azimuth) {
  double a = azimuth.rad;
  if (a < 0) a += kTwoPi;
  const double q = wholeBelow((2 * a - kQuadrantNudge) / kPi) + 1;
  // An azimuth far outside one turn is not a direction any command produces; keep the
  // quadrant in range rather than converting an arbitrary double to an integer.
  int quadrant = std::isfinite(q) && q >= 0 && q <= 8 ? static_cast<int>(q) : 1;
  if (quadrant > 4) {
    quadrant -= 4;
    a -= kTwoPi;
  }
  double b = a;
  if (quadrant == 2) b = kPi - b;
  if (quadrant == 3) b = b - kPi;
  if (quadrant == 4) b = kTwoPi - b;
  Dms dms = splitDegrees(b * kDegreesPerRadian, [](double v) { return wholeBelow(v); });
  if (dms.sec < Real{0.5}) dms.sec = 0;
  return Bearing{quadrant, dms};
}

Azimuth DirectionFromQuad(double quad, Dms dms) {
  const double q = std::round(quad);
  if (q == 0) return Azimuth{DMSToAngle(dms).rad};
  return BearingToAzimuth(q >= 1 && q <= 4 ? static_cast<int>(q) : 1, dms);
}

DirectionLetters DirectionLettersOf(double north, double east) {
  return DirectionLetters{north < 0 ? "S" : "N", east < 0 ? "W" : "E"};
}

double SlopeBetween(Point a, Point b) {
  return (b.east - a.east) / ((b.north - a.north) + kEastWestGuard);
}

double SlopeOf(Azimuth a) { return a.sin() / (a.cos() + kEastWestGuard); }

Point IntersectSlopeLines(Point p1, double m1, Point p2, double m2) {
  const double n = checked((m1 * p1.north - m2 * p2.north - p1.east + p2.east) / (m1 - m2));
  const double e =
      std::fabs(m2) < std::fabs(m1) ? m2 * (n - p2.north) + p2.east : m1 * (n - p1.north) + p1.east;
  return Point{n, checked(e)};
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
