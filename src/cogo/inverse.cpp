// DAB: the inverse of courses between stored points (distance, azimuth and bearing).

#include <string>
#include <vector>

#include "cogo/commands.hpp"
#include "core/line_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

std::string courseLine(int from, int to, Point a, Point b) {
  static const Template kCourse("####   #### #######.###     #### ### ###       ! ### ### ### !");
  const Delta d = b - a;
  const Azimuth azimuth = AzimuthFromDeltas(d);
  const Real distance = toKept(Distance(a, b));
  const Dms az = AngleToDMS(azimuth);
  const Dms bearing = AzimuthToBearing(azimuth).angle;
  const DirectionLetters letters = DirectionLettersOf(d.north, d.east);
  return kCourse({from, to, distance, az.deg, az.min, az.sec, letters.north, bearing.deg,
                  bearing.min, bearing.sec, letters.east});
}

}  // namespace

void handleDab(Session& s) {
  static const Template kHeader("FROM     TO       FT.          AZIMUTH             BEARING");
  withDataEntry(s, FormatHelp::Courses, [&](const DataEntry& e) {
    e.expectMultipleOf(2);
    // Every course is worked before the first line is shown, so that an unusable point
    // anywhere in the entry refuses it as a whole.
    std::vector<std::string> lines;
    for (int k = 1; k < e.count(); k += 2) {
      const int from = e.point(k);
      const int to = e.point(k + 1);
      lines.push_back(courseLine(from, to, s.input(from), s.input(to)));
    }
    s.console.printLine(kHeader({}));
    for (const std::string& line : lines)
      s.console.printLine(line);
  });
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
