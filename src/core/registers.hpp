#pragma once

// The two numbered registers: angles in decimal degrees (double precision) and distances in
// feet (in the kept precision), slots 0 to 99. A slot holding exactly 0 counts as empty. Angles are
// kept as computed, not brought into one turn: an angle at a centre (ANG) is positive
// clockwise, from -360 up to 360 degrees; an azimuth (AZM) is clockwise from north, from -90 up
// to 270 degrees. Beside them, in angle slot 100 that no entry can name, the combined factor of
// grid and ground (SCF), recorded and taken back as the registers are; 0 there means none.

#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/errors.hpp"
#include "core/precision.hpp"
#include "core/register_numbers.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Registers {
 public:
  // A register's value from before its first write since beginFirstWrites().
  struct FirstWrite {
    bool distance;  // a distance register, else an angle register
    int r;
    double before;
  };

  double angle(int r) const { return angles_[r]; }
  Real distance(int r) const { return distances_[r]; }

  // Values that are not finite numbers raise ArithmeticFault and change nothing.
  void setAngle(int r, double degrees) {
    const double v = checked(degrees);
    recordFirstWrite(false, r, angles_[r]);
    angles_[r] = v;
  }
  // The combined factor SCF keeps: 1 when none is set.
  bool hasCombinedFactor() const { return angles_[kCombinedFactorRegister] != 0; }
  double combinedFactor() const {
    return hasCombinedFactor() ? angles_[kCombinedFactorRegister] : 1;
  }
  // 0 sets it back to none (1).
  void setCombinedFactor(double factor) { setAngle(kCombinedFactorRegister, factor); }
  void setDistance(int r, Real feet) {
    const auto v = static_cast<Real>(checked(feet));
    recordFirstWrite(true, r, distances_[r]);
    distances_[r] = v;
  }

  // The record of first writes keeps the value every register had before its first write
  // after beginFirstWrites(); rollback() puts those values back.
  void beginFirstWrites() {
    for (const FirstWrite& w : firstWrites_)
      writtenFlag(w.distance, w.r) = false;
    firstWrites_.clear();
  }
  void rollback() {
    for (const FirstWrite& w : firstWrites_) {
      if (w.distance) {
        distances_[w.r] = static_cast<Real>(w.before);
      } else {
        angles_[w.r] = w.before;
      }
    }
    beginFirstWrites();
  }
  // The registers written since beginFirstWrites(), each once, in the order of their first
  // write.
  const std::vector<FirstWrite>& firstWrites() const { return firstWrites_; }

 private:
  bool& writtenFlag(bool distance, int r) {
    return writtenFlags_[static_cast<std::size_t>(r) + (distance ? kRegistersOfAKind : 0)];
  }
  void recordFirstWrite(bool distance, int r, double before) {
    bool& written = writtenFlag(distance, r);
    if (written) return;
    written = true;
    firstWrites_.push_back(FirstWrite{distance, r, before});
  }

  std::array<double, kCombinedFactorRegister + 1> angles_{};
  std::array<Real, kHighestRegister + 1> distances_{};
  static constexpr std::size_t kRegistersOfAKind = kCombinedFactorRegister + 1;
  std::array<bool, 2 * kRegistersOfAKind> writtenFlags_{};
  std::vector<FirstWrite> firstWrites_;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
