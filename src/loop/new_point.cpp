/*
 * Stores computed points and prints each as read back from the store, so the row shows what was
 * kept.
 */
#include "loop/new_point.hpp"

#include "core/point_line.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void storeNewPoint(Session& s, int p, Point at) {
  s.points.set(p, at);
  s.rowBuffer.clear();
  AppendPointLine(s.rowBuffer, p, s.points.get(p));
  s.console.printLine(s.rowBuffer);
}

void storeNewPoint(Session& s, int p, Point at, const Template& form) {
  s.points.set(p, at);
  s.rowBuffer.clear();
  AppendPointLine(s.rowBuffer, form, p, s.points.get(p));
  s.console.printLine(s.rowBuffer);
}

// Without a solution nothing is stored, and point p stays as it was.
void storeNewPoint(Session& s, int p, const std::optional<Point>& solution) {
  if (!solution) {
    s.fail("NO SOLUTION");
    return;
  }
  storeNewPoint(s, p, *solution);
}

void storeNewPoints(Session& s, std::initializer_list<NewPoint> points) {
  // Every point is stored before the first row is printed; a number listed twice shows its last
  // value on both rows.
  for (const NewPoint& p : points)
    s.points.set(p.number, p.at);
  for (const NewPoint& p : points)
    s.console.printLine(PointLine(p.number, s.points.get(p.number)));
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
