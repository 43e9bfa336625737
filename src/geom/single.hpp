#pragma once

// Rounding a double-precision result to single precision, where the calculator keeps a value
// in single precision (printed and stored distances, typed values, register references).
// A value beyond the single-precision range is never converted directly.

#include <cmath>
#include <limits>

#include "loop/errors.hpp"

namespace korvelin {

// `x` rounded to single precision; a value beyond the single-precision range, or not a
// finite number, raises ArithmeticFault.
inline float toSingle(double x) {
  if (!(std::fabs(x) <= std::numeric_limits<float>::max())) throw ArithmeticFault{};
  return static_cast<float>(x);
}

// `x` rounded to single precision, a value beyond the range becoming an infinity of its sign,
// for callers that refuse non-finite values themselves.
inline float saturatedSingle(double x) {
  if (std::fabs(x) > std::numeric_limits<float>::max()) {
    return std::copysign(std::numeric_limits<float>::infinity(),
                         static_cast<float>(x > 0 ? 1 : -1));
  }
  return static_cast<float>(x);
}

}  // namespace korvelin
