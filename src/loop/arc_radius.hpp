#pragma once

// The radius of an arc given by its centre and two stored points on it, as ARC, DVA, TPR and
// ARE take it: the mean of the two distances, after the surveyor agreed to go on when they
// differ.

#include <optional>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// When the distances differ (core/circle_geometry.hpp), the bell, "RADIUS DISCREPANCY"
// with both distances and the centre's number, and a question at the keyboard; the answer "N"
// gives nullopt.
std::optional<double> confirmedArcRadius(Session& s, int centreNumber, Point centre, Point p1,
                                         Point p2);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
