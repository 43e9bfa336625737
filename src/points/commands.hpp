#pragma once

// The point-store commands and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleClr(Session& s);
void handleRot(Session& s);
void handleKwn(Session& s);
void handleDsc(Session& s);
void handleDcf(Session& s);
void handleRcf(Session& s);
void handleTax(Session& s);
void handleFit(Session& s);
void handleScf(Session& s);
void handleScl(Session& s);

inline constexpr std::array kPointCommands = {
    CommandEntry{1, "CLR", handleClr},   // clears a range of points
    CommandEntry{2, "ROT", handleRot},   // turns the axes
    CommandEntry{3, "KWN", handleKwn},   // enters known points
    CommandEntry{4, "DSC", handleDsc},   // lists points
    CommandEntry{8, "DCF", handleDcf},   // saves the points to a coordinate file
    CommandEntry{9, "RCF", handleRcf},   // merges a coordinate file
    CommandEntry{10, "TAX", handleTax},  // moves the origin
    CommandEntry{55, "FIT", handleFit},  // best-fit transformation onto known points
    CommandEntry{57, "SCF", handleScf},  // the combined factor of grid and ground
    CommandEntry{58, "SCL", handleScl},  // scales a range of points about a base point
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
