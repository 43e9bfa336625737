#pragma once

// Single precision where the calculator keeps a value in it (printed and stored distances,
// typed values, register references, the curve computations' tangents, stations and chords).
// A value beyond the single-precision range is never converted directly.

#include <cmath>
#include <limits>

#include "core/errors.hpp"

namespace korvelin {

inline constexpr double kLargestSingle = static_cast<double>(std::numeric_limits<float>::max());

// `x` rounded to single precision; a value beyond the single-precision range, or not a
// finite number, raises ArithmeticFault.
inline float toSingle(double x) {
  if (!(std::fabs(x) <= kLargestSingle)) throw ArithmeticFault{};
  return static_cast<float>(x);
}

// `x` rounded to single precision, a value beyond the range becoming an infinity of its sign,
// for callers that refuse non-finite values themselves.
inline float saturatedSingle(double x) {
  if (std::fabs(x) > kLargestSingle) {
    return std::copysign(std::numeric_limits<float>::infinity(),
                         static_cast<float>(x > 0 ? 1 : -1));
  }
  return static_cast<float>(x);
}

// A result of single-precision arithmetic, which overflows to infinity; a value that is not a
// finite number raises ArithmeticFault.
inline float finiteSingle(float x) {
  if (!std::isfinite(x)) throw ArithmeticFault{};
  return x;
}

}  // namespace korvelin
