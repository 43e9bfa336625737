#pragma once

// Resection: the position of a free station from the circle readings (directions) it took to
// three or more known points, the orientation of the circle unknown. Three directions give the
// exact solution; more give the least-squares solution of the station and the orientation
// together. Pure arithmetic in double precision, in both precision modes; it knows no session.

#include <span>
#include <variant>
#include <vector>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// A circle reading from the station to a known point, clockwise.
struct Sighting {
  Point target;
  Angle reading;
};

// A station on, or within 1 % of the radius of, the circle through the sighted points (every
// one of them, with more than three) sees every point under the same angles from anywhere on
// that circle: it has no determinate position.
inline constexpr double kDangerCircleBand = 0.01;

struct Resection {
  Point station;
  Azimuth orientation;           // the azimuth of the circle's zero
  std::vector<Angle> residuals;  // per sighting: adjusted minus read (0 for three)
  Angle standardError;           // of one direction, with n - 3 degrees of freedom (0 for three)
};

enum class ResectionFailure {
  TooFewPlaces,  // fewer than three sightings, or the points at fewer than three places
  DangerCircle,  // the station stands on the circle through the points
  NoSolution,    // the readings fit no station (a ray pointing away from its point)
};

std::variant<Resection, ResectionFailure> resect(std::span<const Sighting> sightings);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
