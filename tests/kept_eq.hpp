#pragma once

// Equality of a kept value within four units in the last place of the kept precision: gtest's
// FloatEq in single precision, DoubleEq in double precision.

#include <gmock/gmock.h>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

inline auto KeptEq(double expected) {
  if constexpr (kDoublePrecision) {
    return ::testing::DoubleEq(expected);
  } else {
    return ::testing::FloatEq(static_cast<float>(expected));
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
