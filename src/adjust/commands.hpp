#pragma once

// The least-squares adjustment of a survey network; its place in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleNet(Session& s);

inline constexpr std::array kAdjustCommands = {
    CommandEntry{54, "NET", handleNet},  // adjusts a network of observations
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
