#pragma once

// A point computed by a command is stored first and printed from the store.

#include <optional>

#include "geom/angles.hpp"

namespace korvelin {

class Session;

// Stores `at` as point `p` and prints the point line of `p` as stored.
void storeNewPoint(Session& s, int p, Point at);
// The same for a computation that may have no solution: none gives the bell and
// "NO SOLUTION", and nothing is stored.
void storeNewPoint(Session& s, int p, const std::optional<Point>& solution);

}  // namespace korvelin
