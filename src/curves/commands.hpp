#pragma once

// The horizontal-curve command and its place in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

void handleHal(Session& s);

inline constexpr std::array kCurveCommands = {
    CommandEntry{39, "HAL", handleHal},  // the curves of a horizontal alignment
};

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
