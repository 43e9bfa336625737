#pragma once

// The horizontal-curve commands and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

void handleHal(Session& s);
void handleSpi(Session& s);

inline constexpr std::array kCurveCommands = {
    CommandEntry{39, "HAL", handleHal},  // the curves of a horizontal alignment
    CommandEntry{52, "SPI", handleSpi},  // a circular curve with spiral transitions
};

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
