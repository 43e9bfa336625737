#include "core/line_geometry.hpp"

#include <cmath>

#include "core/errors.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

Point PerpendicularFoot(Point a, Point b, Point c) {
  const Delta d = b - a;
  if (d.north == 0 && d.east == 0) throw ArithmeticFault{};
  if (d.east == 0) return Point{c.north, b.east};
  const double m = SlopeBetween(a, b);
  const double mp = -1 / m;
  if (std::isfinite(m) && std::isfinite(mp)) {
    try {
      return IntersectSlopeLines(c, mp, b, m);
    } catch (const ArithmeticFault&) {
      // The slopes are too far apart for the products to stay finite; project instead.
    }
  }
  // A line so close to north-south or east-west that a slope or the perpendicular slope
  // overflows: the foot is the projection of c onto the line.
  const double t = ((c.north - a.north) * d.north + (c.east - a.east) * d.east) /
                   (d.north * d.north + d.east * d.east);
  return Point{checked(a.north + t * d.north), checked(a.east + t * d.east)};
}

double SideOfLine(Point a, Point b, Point c) {
  return a.north * (b.east - c.east) + b.north * (c.east - a.east) + c.north * (a.east - b.east);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
