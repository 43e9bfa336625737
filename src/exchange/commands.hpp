#pragma once

// Points in and out: point files from field and office software, and the drawing for CAD; their
// places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleImp(Session& s);
void handleExp(Session& s);
void handleDxf(Session& s);

inline constexpr std::array kExchangeCommands = {
    CommandEntry{48, "IMP", handleImp},  // reads a CSV point file
    CommandEntry{49, "EXP", handleExp},  // writes points as a CSV file
    CommandEntry{50, "DXF", handleDxf},  // writes a DXF drawing for CAD
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
