#pragma once

// The plane geometry of the adjustment, in double precision with the full pi in both modes.

#include <cmath>
#include <numbers>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {
namespace adjust {

inline constexpr double kFullTurn = 2 * std::numbers::pi;
inline constexpr double kSecondsPerRadian = 180 * 3600 / std::numbers::pi;

// The azimuth from `from` to `to`, 0 up to 2 pi.
inline Azimuth azimuthBetween(Point from, Point to) {
  const double a = std::atan2(to.east - from.east, to.north - from.north);
  return Azimuth{a < 0 ? a + kFullTurn : a};
}

}  // namespace adjust
}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
