// TAN: the two touching points of one of the four common tangents of two circles.

#include "cogo/commands.hpp"
#include "core/circle_geometry.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleTan(Session& s) {
  withDataEntry(s, FormatHelp::CommonTangent, [&](const DataEntry& e) {
    e.expectCount(8);
    const Side side = e.plusOrMinus(7, Side::Right, Side::Left);
    const TangentKind kind = e.plusOrMinus(8, TangentKind::External, TangentKind::Internal);
    const int t1 = e.point(1);
    const int centre1 = e.point(2);
    const Real r1 = e.value(3);
    const int t2 = e.point(4);
    const Real r2 = e.value(6);
    const Point c1 = s.input(centre1);
    const Point c2 = s.input(e.point(5));
    const auto tangent = CommonTangentDirection(c1, r1, c2, r2, side, kind);
    if (!tangent) {
      s.fail("NO SOLUTION");
      return;
    }
    // The touching points by their signed radii (to the right of the tangent, positive).
    const Real sign = signOf(side);
    const Real r2Signed = r2 * sign;
    const Point second = TouchingPoint(c2, signOf(kind) * r2Signed, *tangent);
    // The first touching point is taken from the first centre as the second touching point
    // leaves it (it may replace the centre); a number given to both touching points keeps
    // the first.
    const Point first = TouchingPoint(t2 == centre1 ? second : c1, r1 * sign, *tangent);
    storeNewPoints(s, {{t1, first}, {t2, t1 == t2 ? first : second}});
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
