#pragma once

// The exact decimal expansion of a double, for the numbers whose rounding the standard
// conversions do not do as the calculator must: exact ties (rounded away from zero, not to
// even) and digits beyond the shortest form that reads back.

#include <array>

namespace korvelin {

// The exact decimal expansion of a finite, non-negative double, rounded on demand half away
// from zero. Rounding works on the exact binary value, so 2.0625 goes up to 2.063 while
// 1.0005 (stored as 1.000499999...) goes down to 1.000.
class ExactDecimal {
 public:
  explicit ExactDecimal(double magnitude);

  // Keeps the first `keep` digits, rounding the rest half away from zero.
  void roundTo(int keep);

  int size() const { return size_; }
  // The value is 0.d1d2d3... times ten to the power pointPos().
  int pointPos() const { return pointPos_; }
  // The i-th significant digit; positions outside the stored digits are zeros.
  char digit(int i) const { return i >= 0 && i < size_ ? buffer_[begin_ + i] : '0'; }

 private:
  static int binaryPlaces(double magnitude);
  void dropTrailingZeros();

  // "0." and the 1074 places of the smallest subnormal are the longest expansion.
  std::array<char, 1088> buffer_;
  int begin_ = 0;
  int size_ = 0;
  int pointPos_ = 0;
};

}  // namespace korvelin
