// KWN, DSC and CLR: entering, listing and clearing points.

#include "core/point_line.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "points/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleKwn(Session& s) {
  withDataEntry(s, FormatHelp::KnownPoints, [&](const DataEntry& e) {
    // A point takes three values, its number, north and east, so an entry of six values gives k =
    // 1 and 4.
    e.expectMultipleOf(3);
    for (int k = 1; k <= e.count(); k += 3)
      e.point(k);  // refuse the entry before storing
    for (int k = 1; k <= e.count(); k += 3) {
      s.points.set(e.point(k), Point{e.value(k + 1), e.value(k + 2)});
    }
  });
}

void handleDsc(Session& s) {
  withDataEntry(s, FormatHelp::PointsShown, [&](const DataEntry& e) {
    int first = 1;
    int last = s.points.highest();
    // An empty entry lists from 1 to the highest point; 5 alone sets both ends to 5, and 5, 9 then
    // moves the end to 9.
    if (e.count() >= 1) first = last = e.point(1);
    if (e.count() >= 2) last = e.point(2);
    int lines = 0;
    for (int p = first; p <= last; ++p) {
      if (s.points.isEmpty(p)) continue;
      s.console.printLine(PointLine(p, s.points.get(p)));
      // Empty points are skipped before this count, so the pause depends on printed lines.
      if (++lines == Session::kListPause) {
        lines = 0;
        s.waitKey();
      }
    }
  });
}

void handleClr(Session& s) {
  withDataEntry(s, FormatHelp::PointsCleared, [&](const DataEntry& e) {
    e.expectCount(2);
    const int first = e.point(1);
    const int last = e.point(2);
    // Both ends are included; with first above last, such as 9 and 5, nothing is cleared.
    for (int p = first; p <= last; ++p)
      s.points.clear(p);
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
