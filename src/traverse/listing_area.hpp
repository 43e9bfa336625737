#pragma once

// The boundary listing of TPR.

#include <array>
#include <string_view>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Row r-1, column c-1: row r of the heading of the direction column in style c (azimuths,
// bearings, counter-clockwise angles).
extern const std::array<std::array<std::string_view, 3>, 2> DirectionHeadingTable;

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
