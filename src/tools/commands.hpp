#pragma once

// The tools (register calculator, help, plot) and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleRth(Session& s);
void handleHelp(Session& s);
void handlePlot(Session& s);

inline constexpr std::array kToolCommands = {
    CommandEntry{40, "RTH", handleRth},    // the register calculator
    CommandEntry{44, "HELP", handleHelp},  // pages through the help file
    CommandEntry{45, "PLOT", handlePlot},  // adds to the screen plot
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
