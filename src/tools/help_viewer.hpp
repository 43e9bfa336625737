#pragma once

// The help viewer: pages through the help file KORVELIN.HLP, 23 lines to a screen.

#include <filesystem>
#include <vector>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// Shows the help file found first among `folders`; a missing file is reported with the bell
// and "FILE KORVELIN.HLP NOT FOUND".
void showHelpFile(Session& s, const std::vector<std::filesystem::path>& folders);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
