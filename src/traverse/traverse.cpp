/*
 * Decides which points may end a further course, and splits an azimuth into quadrant letters and
 * angle.
 */
#include "traverse/traverse.hpp"

#include <algorithm>

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

bool Traverse::acceptsEndPoint(int p) const {
  if (p == start || p == closing) return false;
  return std::none_of(courses.begin(), courses.end(),
                      [p](const Course& c) { return c.endPoint == p; });
}

PrintedBearing printedBearing(Azimuth a) {
  // A cosine or sine only just below zero still gives N or E, so rounding noise cannot flip a
  // letter.
  return PrintedBearing{a.cos() < -kLetterSignTolerance ? "S" : "N", AzimuthToBearing(a).angle,
                        a.sin() < -kLetterSignTolerance ? "W" : "E"};
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
