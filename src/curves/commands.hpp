#pragma once

// The curve commands and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleHal(Session& s);
void handleVcv(Session& s);
void handleSpi(Session& s);

inline constexpr std::array kCurveCommands = {
    CommandEntry{39, "HAL", handleHal},  // the curves of a horizontal alignment
    CommandEntry{52, "VCV", handleVcv},  // a parabolic vertical curve
    CommandEntry{53, "SPI", handleSpi},  // a circular curve with spiral transitions
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
