/*
 * Reduces a centre and two points to one radius, stopping for the surveyor's consent only when the
 * two distances disagree.
 */
#include "loop/arc_radius.hpp"

#include "core/circle_geometry.hpp"
#include "core/template.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

std::optional<double> confirmedArcRadius(Session& s, int centreNumber, Point centre, Point p1,
                                         Point p2) {
  static const Template kDiscrepancy("RADIUS DISCREPANCY ######.### ######.### AT PT. ###.");
  const ArcRadii radii = RadiiOf(centre, p1, p2);
  if (radii.differ()) {
    s.fail(kDiscrepancy({radii.first, radii.second, centreNumber}));
    // Only a reply equal to "N" gives up; with any other text returned, the mean is used.
    if (s.askKeyboard("O.K. TO GO ON (Y/N)") == "N") return std::nullopt;
  }
  return radii.mean();
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
