#include "traverse/traverse.hpp"

#include <algorithm>

namespace korvelin {

bool Traverse::acceptsEndPoint(int p) const {
  if (p == start || p == closing) return false;
  return std::none_of(courses.begin(), courses.end(),
                      [p](const Course& c) { return c.endPoint == p; });
}

PrintedBearing printedBearing(Azimuth a) {
  return PrintedBearing{a.cos() < 0 ? "S" : "N", AzimuthToBearing(a).angle,
                        a.sin() < 0 ? "W" : "E"};
}

}  // namespace korvelin
