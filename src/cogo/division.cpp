// DVL divides a line into equal segments; TOF drops a perpendicular onto a line.

#include <cmath>
#include <vector>

#include "cogo/commands.hpp"
#include "core/line_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleDvl(Session& s) {
  withDataEntry(s, FormatHelp::LineDivision, [&](const DataEntry& e) {
    if (e.count() < 3) throw InvalidData{};
    const int n = e.whole(3, 1, kMostEntryValues - 2);
    if (e.count() != n + 2) throw InvalidData{};
    const int a = e.point(1);
    const int b = e.point(2);
    std::vector<int> newPoints;
    for (int i = 1; i < n; ++i)
      newPoints.push_back(e.point(i + 3));
    if (newPoints.empty()) return;
    // The ends as they stood when the entry was read, also when a new point replaces one.
    const Point first = s.input(a);
    const Point second = s.input(b);
    const Delta d = second - first;
    for (int i = 1; i < n; ++i) {
      const int p = newPoints[i - 1];
      storeNewPoint(s, p, Point{first.north + i * d.north / n, first.east + i * d.east / n});
    }
  });
}

void handleTof(Session& s) {
  static const Template kSideLine("PT. ### IS #######.### FT. \\   \\ OF LINE FROM PT. ### TO ###");
  withDataEntry(s, FormatHelp::PerpendicularFoot, [&](const DataEntry& e) {
    e.expectCount(4);
    const int f = e.point(1);
    const int c = e.point(2);
    const int a = e.point(3);
    const int b = e.point(4);
    const Point off = s.input(c);
    const Point first = s.input(a);
    const Point second = s.input(b);
    storeNewPoint(s, f, PerpendicularFoot(first, second, off));
    const Point foot = s.points.get(f);
    // Distance and side belong to the point as named in the entry, also when the foot
    // replaced it in the store.
    const Real distance = toKept(Distance(off, foot));
    const char* side = SideOfLine(first, second, off) > 0 ? "RIGHT" : "LEFT";
    s.console.printLine(kSideLine({c, distance, side, a, b}));
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
