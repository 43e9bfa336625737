#pragma once

#include "geom/angles.hpp"

namespace korvelin {

class Console;

// Prints one point: "PT ### ########.### ! ########.### !" with the point number, the
// absolute north and its letter, the absolute east and its letter.
void PrintPointLine(Console& console, int p, Point at);

}  // namespace korvelin
