#pragma once

// Angles, directions and the shared geometry of every command. Inside the calculator angles
// are radians in double precision; at the surveyor's side they are degrees, minutes and
// seconds (in the kept precision, as typed) and directions are azimuths or quadrant bearings.

#include <cmath>
#include <numbers>
#include <string_view>

#include "core/point.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// kPi: core/precision.hpp.
inline constexpr double kTwoPi = 2 * kPi;
inline constexpr double kDegreesPerRadian = 180.0 / kPi;

// An angle in radians: a turn, or the difference of two directions.
struct Angle {
  double rad = 0;

  static Angle fromDegrees(double degrees) { return Angle{degrees / kDegreesPerRadian}; }
  double degrees() const { return rad * kDegreesPerRadian; }

  friend Angle operator+(Angle a, Angle b) { return Angle{a.rad + b.rad}; }
  friend Angle operator-(Angle a, Angle b) { return Angle{a.rad - b.rad}; }
  friend Angle operator-(Angle a) { return Angle{-a.rad}; }
  friend Angle operator*(double k, Angle a) { return Angle{k * a.rad}; }
  friend bool operator==(Angle, Angle) = default;
};

// A direction measured clockwise from north, in radians: 0 is north, pi/2 east. Turning an
// azimuth by an angle gives an azimuth; two azimuths differ by an angle.
struct Azimuth {
  double rad = 0;

  double degrees() const { return rad * kDegreesPerRadian; }
  double sin() const { return std::sin(rad); }
  double cos() const { return std::cos(rad); }
  Angle asAngle() const { return Angle{rad}; }

  friend Azimuth operator+(Azimuth a, Angle t) { return Azimuth{a.rad + t.rad}; }
  friend Azimuth operator-(Azimuth a, Angle t) { return Azimuth{a.rad - t.rad}; }
  friend Angle operator-(Azimuth a, Azimuth b) { return Angle{a.rad - b.rad}; }
  friend bool operator==(Azimuth, Azimuth) = default;
};

// `a` brought into -pi to pi by one turn at most either way: the turn between two directions
// the short way round (a value of exactly pi or -pi stays as it is).
Angle WithinHalfTurn(Angle a);

// `a` brought into -pi up to pi by whole turns of the full pi, however many turns it holds: for
// the least-squares work (NET, RES), done in double precision in both modes.
inline Angle RemainderOfTurns(Angle a) {
  return Angle{std::remainder(a.rad, 2 * std::numbers::pi)};
}

// Degrees, minutes and seconds, as typed in three fields or as printed.
struct Dms {
  Real deg = 0;
  Real min = 0;
  Real sec = 0;
  friend bool operator==(Dms, Dms) = default;
};

// A quadrant bearing: quadrant 1 north-east, 2 south-east, 3 south-west, 4 north-west (0 for
// an azimuth of exactly north) and the angle from north or south toward east or west.
struct Bearing {
  int quadrant = 0;
  Dms angle;
};

// The point at distance `d` from `base` along azimuth `a`.
inline Point polarStep(Point base, double d, Azimuth a) {
  return Point{base.north + d * a.cos(), base.east + d * a.sin()};
}

double Distance(Point a, Point b);

// Azimuth of a course from its coordinate differences, in the range above -pi/2 up to 3pi/2.
// A zero north difference gives pi/2 for a positive east difference and 3pi/2 otherwise.
Azimuth AzimuthFromDeltas(double dNorth, double dEast);
inline Azimuth AzimuthFromDeltas(Delta d) { return AzimuthFromDeltas(d.north, d.east); }

// Degrees, minutes and seconds to radians; a negative sign on any part makes the whole angle
// negative. The sum is formed in the kept precision.
Angle DMSToAngle(Dms dms);

// Radians to degrees, minutes and seconds, brought into 0 up to 360 degrees (one turn at most
// either way); seconds above 59.5 carry into the minutes.
Dms AngleToDMS(Angle a);
inline Dms AngleToDMS(Azimuth a) { return AngleToDMS(a.asAngle()); }

Azimuth BearingToAzimuth(int quadrant, Dms dms);
Bearing AzimuthToBearing(Azimuth a);

// An azimuth (quadrant 0) or a quadrant bearing (1 to 4, other codes read as 1), as typed in
// the QUAD, D, M, S fields of a data entry.
Azimuth DirectionFromQuad(double quad, Dms dms);

struct DirectionLetters {
  std::string_view north;  // "N" or "S"
  std::string_view east;   // "E" or "W"
};
DirectionLetters DirectionLettersOf(double north, double east);

// Slope of a line: change of east per unit change of north.
double SlopeBetween(Point a, Point b);
double SlopeOf(Azimuth a);

// Intersection of the line through p1 with slope m1 and the line through p2 with slope m2.
// The slopes must differ; equal slopes raise ArithmeticFault.
Point IntersectSlopeLines(Point p1, double m1, Point p2, double m2);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
