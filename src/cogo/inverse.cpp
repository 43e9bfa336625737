// DAB: the inverse of courses between stored points (distance, azimuth and bearing).

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "cogo/commands.hpp"
#include "core/fixed_row.hpp"
#include "core/line_geometry.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Appends the row of the course from point `from` at `a` to point `to` at `b`. The hottest
// code of a batch run: everything it calls is inlined, so the work of one course overlaps the
// next.
[[gnu::flatten]] void appendCourse(std::string& rows, int from, int to, Point a, Point b) {
  using CourseRow = FixedRow<"####   #### #######.###     #### ### ###       ! ### ### ### !">;
  const Delta d = b - a;
  const Azimuth azimuth = AzimuthFromDeltas(d);
  const Real distance = toKept(Distance(a, b));
  const Dms az = AngleToDMS(azimuth);
  const Dms bearing = AzimuthToBearing(azimuth).angle;
  const DirectionLetters letters = DirectionLettersOf(d.north, d.east);
  CourseRow::render(rows, from, to, distance, az.deg, az.min, az.sec, letters.north, bearing.deg,
                    bearing.min, bearing.sec, letters.east);
}

// Appends the row under a course that gives its distance on the ground: the grid distance
// divided by the combined factor.
void appendGroundDistance(std::string& rows, Point a, Point b, double combinedFactor) {
  using GroundRow = FixedRow<"GROUND DIST=########.###">;
  GroundRow::render(rows, Distance(a, b) / combinedFactor);
}

}  // namespace

void handleDab(Session& s) {
  constexpr std::string_view kHeader = "FROM     TO       FT.          AZIMUTH             BEARING";
  withDataEntry(s, FormatHelp::Courses, [&](const DataEntry& e) {
    e.expectMultipleOf(2);
    // Every course is worked before the first row is shown, so that an unusable point
    // anywhere in the entry refuses it as a whole.
    std::string& rows = s.rowBuffer;
    rows.clear();
    // A course's row, and below it its ground distance while the combined factor is not 1.
    std::array<std::size_t, kMostEntryValues> rowEnds;
    const double combinedFactor = s.registers.combinedFactor();
    const bool ground = combinedFactor != 1;
    std::size_t rowCount = 0;
    for (int k = 1; k < e.count(); k += 2) {
      const int from = e.point(k);
      const int to = e.point(k + 1);
      appendCourse(rows, from, to, s.input(from), s.input(to));
      rowEnds[rowCount++] = rows.size();
      if (!ground) continue;
      appendGroundDistance(rows, s.input(from), s.input(to), combinedFactor);
      rowEnds[rowCount++] = rows.size();
    }
    s.console.printLine(kHeader);
    s.console.printLines(rows, std::span(rowEnds.data(), rowCount));
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
