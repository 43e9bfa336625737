#pragma once

// Values the curve computations keep in single precision (tangents, distances, stations,
// chords). A result too large for a float, or not a finite number, is no solution.

#include <cmath>
#include <limits>

#include "geom/single.hpp"
#include "loop/errors.hpp"

namespace korvelin {

// A result of single-precision arithmetic, which overflows to infinity.
inline float finiteSingle(float x) {
  if (!std::isfinite(x)) throw ArithmeticFault{};
  return x;
}

}  // namespace korvelin
