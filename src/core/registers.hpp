#pragma once

// The two numbered registers: angles in decimal degrees (double precision) and distances in
// feet (in the kept precision), slots 0 to 99. A slot holding exactly 0 counts as empty. Angles are
// kept as computed, not brought into one turn: an angle at a centre (ANG) is positive
// clockwise, from -360 up to 360 degrees; an azimuth (AZM) is clockwise from north, from -90 up
// to 270 degrees.

#include <array>
#include <cmath>

#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

inline constexpr int kHighestRegister = 99;

class Registers {
 public:
  double angle(int r) const { return angles_[r]; }
  Real distance(int r) const { return distances_[r]; }

  // Values that are not finite numbers raise ArithmeticFault and change nothing.
  void setAngle(int r, double degrees) { angles_[r] = checked(degrees); }
  void setDistance(int r, Real feet) { distances_[r] = static_cast<Real>(checked(feet)); }

 private:
  std::array<double, kHighestRegister + 1> angles_{};
  std::array<Real, kHighestRegister + 1> distances_{};
};

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
