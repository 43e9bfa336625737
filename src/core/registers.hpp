#pragma once

// The two numbered registers: angles in decimal degrees (double precision) and distances in
// feet (in the kept precision), slots 0 to 99. A slot holding exactly 0 counts as empty. Angles are
// kept as computed, not brought into one turn: an angle at a centre (ANG) is positive
// clockwise, from -360 up to 360 degrees; an azimuth (AZM) is clockwise from north, from -90 up
// to 270 degrees. Beside them, in angle slot 100 that no entry can name, the combined factor of
// grid and ground (SCF), journalled and taken back as the registers are; 0 there means none.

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
  // A register's value from before the first write since beginJournal().
  struct Kept {
    bool distance;  // a distance register, else an angle register
    int r;
    double before;
  };

  double angle(int r) const { return angles_[r]; }
  Real distance(int r) const { return distances_[r]; }

  // Values that are not finite numbers raise ArithmeticFault and change nothing.
  void setAngle(int r, double degrees) {
    const double v = checked(degrees);
    keep(false, r, angles_[r]);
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
    keep(true, r, distances_[r]);
    distances_[r] = v;
  }

  // The journal keeps the value every register had before its first write after
  // beginJournal(); rollback() puts those values back.
  void beginJournal() {
    for (const Kept& k : kept_)
      keptFlag(k.distance, k.r) = false;
    kept_.clear();
  }
  void rollback() {
    for (const Kept& k : kept_) {
      if (k.distance) {
        distances_[k.r] = static_cast<Real>(k.before);
      } else {
        angles_[k.r] = k.before;
      }
    }
    beginJournal();
  }
  // The registers written since beginJournal(), each once, in the order of their first write.
  const std::vector<Kept>& journaled() const { return kept_; }

 private:
  bool& keptFlag(bool distance, int r) {
    return keptFlags_[static_cast<std::size_t>(r) + (distance ? kRegistersOfAKind : 0)];
  }
  void keep(bool distance, int r, double before) {
    bool& kept = keptFlag(distance, r);
    if (kept) return;
    kept = true;
    kept_.push_back(Kept{distance, r, before});
  }

  std::array<double, kCombinedFactorRegister + 1> angles_{};
  std::array<Real, kHighestRegister + 1> distances_{};
  static constexpr std::size_t kRegistersOfAKind = kCombinedFactorRegister + 1;
  std::array<bool, 2 * kRegistersOfAKind> keptFlags_{};
  std::vector<Kept> kept_;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
