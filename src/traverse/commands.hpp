#pragma once

// The traverse, area and deed-check commands and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleTaj(Session& s);
void handlePaj(Session& s);
void handleTpr(Session& s);
void handleAre(Session& s);
void handleMap(Session& s);

inline constexpr std::array kTraverseCommands = {
    CommandEntry{30, "TAJ", handleTaj},  // a traverse, entered and adjusted
    CommandEntry{31, "PAJ", handlePaj},  // adjusts a traverse of stored points
    CommandEntry{32, "TPR", handleTpr},  // lists a boundary and its area
    CommandEntry{33, "ARE", handleAre},  // the area of a boundary
    CommandEntry{51, "MAP", handleMap},  // checks a deed description's closure and area
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
