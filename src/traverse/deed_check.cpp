// MAP: the check of a deed description. The calls are run from the point of beginning, one
// data entry each; after the last the report lists every call and gives the closure, the
// perimeter and the area, and the corners and curve centres can be stored for TPR and ARE.

#include <optional>

#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "traverse/closure.hpp"
#include "traverse/commands.hpp"
#include "traverse/deed_geometry.hpp"
#include "traverse/traverse.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The first entry: the point of beginning and the number of the first point to store.
struct DeedStart {
  Point start;
  int firstNewPoint = 0;  // 0: nothing is stored
};

// The way a curve turns, typed as 1 (right) or -1 (left).
Turn turnOf(const DataEntry& e, int i) { return e.plusOrMinus(i, Turn::Right, Turn::Left); }

double valueOf(const DataEntry& e, int i) { return static_cast<double>(e.value(i)); }

// One call as typed: its kind (1 line, 2 curve by arc length, 3 curve by central angle, 4 curve
// by chord, a negative radius for the arc of more than 180 degrees), then the values of that
// kind. A wrong count or an unknown kind raises
// InvalidData.
DeedCall callOf(const DataEntry& e) {
  if (e.count() == 0) throw InvalidData{};
  const double kind = valueOf(e, 1);
  if (kind == 1) {
    e.expectCount(6);
    return LineCall{DirectionFromQuad(valueOf(e, 2), e.dms(3)), valueOf(e, 6)};
  }
  if (kind == 2) {
    e.expectCount(4);
    return ArcLengthCurve{valueOf(e, 2), valueOf(e, 3), turnOf(e, 4)};
  }
  if (kind == 3) {
    e.expectCount(6);
    return CentralAngleCurve{valueOf(e, 2), DMSToAngle(e.dms(3)), turnOf(e, 6)};
  }
  if (kind == 4) {
    e.expectCount(8);
    return ChordCurve{valueOf(e, 2), DirectionFromQuad(valueOf(e, 3), e.dms(4)), valueOf(e, 7),
                      turnOf(e, 8)};
  }
  throw InvalidData{};
}

// Reads the calls, each entry but the last ending with "/", after a reminder of the kinds; an
// entry that cannot be run is refused and read again. False on the quit answer.
bool readCalls(Session& s, DeedFigure& figure) {
  showFollowingFormatHelp(s, FormatHelp::DeedCalls);
  for (;;) {
    bool more = false;
    const bool taken = readFollowingEntry(s, [&](const DataEntry& e) {
      if (!figure.add(callOf(e))) throw InvalidData{};
      more = s.loop.repeatRequest == kRepeatRequested;
    });
    if (!taken) return false;
    if (!more) return true;
  }
}

void printLeg(Session& s, int number, const DeedLeg& leg) {
  // A curve takes two rows: its chord as a line's course, then its elements below.
  static const Template kLine("###  LINE  ! ### ### ### ! #######.###");
  static const Template kCurve("###  CURVE ! ### ### ### ! #######.###");
  static const Template kElements("           R=#######.###  DELTA=### ### ### !  ARC=#######.###");
  const PrintedBearing b = printedBearing(leg.direction);
  const Template& course = leg.curve ? kCurve : kLine;
  s.console.printLine(
      course({number, b.north, b.angle.deg, b.angle.min, b.angle.sec, b.east, leg.length}));
  if (!leg.curve) return;
  const Dms delta = AngleToDMS(leg.delta);
  s.console.printLine(kElements({leg.radius, delta.deg, delta.min, delta.sec,
                                 leg.turn == Turn::Right ? "R" : "L", leg.arcLength}));
}

void printReport(Session& s, const DeedFigure& figure) {
  static const Template kPerimeter("PERIMETER=########.### FEET");
  // Both are computed before the first line: a figure that has none prints nothing.
  const double perimeter = figure.perimeter();
  const double area = figure.area();
  int number = 0;
  for (const DeedLeg& leg : figure.legs())
    printLeg(s, ++number, leg);
  const Delta m = figure.misclosure();
  printMisclosure(s, Misclosure{.north = m.north, .east = m.east, .length = perimeter},
                  PerfectClosure::AsPrinted);
  s.console.printLine(kPerimeter({perimeter}));
  printAreaLine(s, area);
}

// Each call's end point, for a curve after its centre, from `first` on; nothing when the
// numbers would pass the last point.
void storeFigure(Session& s, const DeedFigure& figure, int first) {
  int count = 0;
  for (const DeedLeg& leg : figure.legs())
    count += leg.curve ? 2 : 1;
  if (count > s.points.highest() - first + 1) {
    s.fail("POINTS NOT STORED: BEYOND " + std::to_string(s.points.highest()));
    return;
  }
  int p = first;
  for (const DeedLeg& leg : figure.legs()) {
    if (leg.curve) s.points.set(p++, leg.centre);
    s.points.set(p++, leg.end);
  }
}

}  // namespace

void handleMap(Session& s) {
  std::optional<DeedStart> begin;
  withDataEntry(s, FormatHelp::DeedStart, [&](const DataEntry& e) {
    e.expectCount(2);
    const Point start = s.input(e.point(1));
    begin = DeedStart{start, e.point(2)};
  });
  if (!begin) return;
  DeedFigure figure(begin->start);
  if (!readCalls(s, figure)) return;
  printReport(s, figure);
  if (begin->firstNewPoint > 0) storeFigure(s, figure, begin->firstNewPoint);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
