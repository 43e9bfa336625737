// HAL: the circular curves of a horizontal alignment, one curve entry after another, in the
// order of the points of intersection. Mode 1 fits each curve between tangents through stored
// points and reports its P.C., P.T. and centre; mode 2 fits it the same way and reports the
// stationing and field data; mode 3 takes the deflection angle as given and reports the
// stationing and field data. The running station carries from curve to curve.

#include <cmath>
#include <optional>
#include <string>

#include "core/precision.hpp"
#include "curves/commands.hpp"
#include "curves/curve_fit.hpp"
#include "curves/curve_report.hpp"
#include "loop/command_frame.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The first line: the mode and a title that is read and not used; from a command file the
// next two items, without echo. Modes other than 1 to 3 give nullopt.
std::optional<CurveMode> readMode(Session& s) {
  std::string item;
  if (auto fromFile = s.readCommandFileItem()) {
    item = std::move(*fromFile);
    s.readCommandFileItem();
  } else {
    item = s.keyboardItems("? ", 2).front();
  }
  const auto mode = roundedWhole(readNumber(item), 1, 3);
  if (!mode) return std::nullopt;
  return static_cast<CurveMode>(*mode);
}

// The station line: its first value starts the running station (an empty line starts it at
// 0). False on the quit answer.
bool readStartingStation(Session& s, Real& station) {
  for (;;) {
    readDataEntry(s);
    const DataEntry& e = s.entry;
    if (e.isQuit()) return false;
    station = e.count() >= 1 ? e.value(1) : 0;
    if (std::isfinite(station)) return true;
    s.invalidData();
  }
}

struct TangentCurve {
  CurveRecord record;
  Point pc;
  Point pt;
  Point centre;
};

// A curve entry of mode 1 or 2: the curve between the tangents through its stored points.
TangentCurve curveBetweenTangents(Session& s, CurveMode mode, const DataEntry& e) {
  e.expectCount(mode == CurveMode::Points ? 9 : 10);
  CurveRecord c;
  c.mode = mode;
  c.number = e.value(1);
  const int back = e.point(2);
  const int pi = e.point(3);
  const int forward = e.point(4);
  const Real tangent = e.value(5);
  const Real radius = e.value(6);
  c.pcPoint = e.point(7);
  c.ptPoint = e.point(8);
  c.centrePoint = e.point(9);
  if (mode == CurveMode::Stationing) c.interval = e.value(10);
  if (mode == CurveMode::Stationing && !(c.interval > 0)) throw InvalidData{};

  const Point b = s.input(back);
  const Point i = s.input(pi);
  const Point f = s.input(forward);
  std::optional<Point> existingPc;
  if (tangent == 0 && radius == 0) existingPc = s.input(c.pcPoint);

  const TangentFit fit = fitBetweenTangents(b, i, f, tangent, radius, existingPc);
  c.delta = Angle{std::fabs(fit.delta.rad)};
  c.tangent = fit.tangent;
  c.radius = std::fabs(fit.radius);
  c.backDistance = fit.backDistance;
  return TangentCurve{c, fit.pc, fit.pt, fit.centre};
}

// A curve entry of mode 3: the curve of the given deflection angle. Without tangent and
// radius the entry is refused with its own message and nullopt is returned.
std::optional<CurveRecord> curveFromDeflection(Session& s, const DataEntry& e) {
  e.expectCount(8);
  const Real tangent = e.value(5);
  const Real radius = e.value(6);
  if (tangent == 0 && radius == 0) {
    s.fail("BOTH RADIUS AND TANGENT ARE UNDEFINED");
    s.switchToKeyboard();
    return std::nullopt;
  }
  CurveRecord c;
  c.mode = CurveMode::Deflection;
  c.number = e.value(1);
  c.interval = e.value(7);
  c.backDistance = e.value(8);
  if (!(c.interval > 0)) throw InvalidData{};
  const DeflectionFit fit = fitFromDeflection(e.dms(2), tangent, radius);
  c.delta = fit.delta;
  c.tangent = fit.tangent;
  c.radius = fit.radius;
  return c;
}

// Lays out one curve entry: checks it, stores the curve's points (modes 1 and 2) and prints
// its report. Data that cannot be used raises InvalidData or UndefinedPoint before anything
// is stored or printed; false when the entry was refused with its own message.
bool layOutCurve(Session& s, std::optional<CurveMode> mode, const DataEntry& e, Real& station) {
  if (!mode) throw InvalidData{};
  const std::function<void()> safePoint = [&s] { s.safePoint(); };
  if (*mode == CurveMode::Deflection) {
    const std::optional<CurveRecord> curve = curveFromDeflection(s, e);
    if (!curve) return false;
    const CurveReport report = prepareCurveReport(*curve, station, safePoint);
    printCurveReport(s.console, s.points, report, safePoint);
    station = report.nextStation;
    return true;
  }
  const TangentCurve curve = curveBetweenTangents(s, *mode, e);
  const CurveReport report = prepareCurveReport(curve.record, station, safePoint);
  s.points.set(curve.record.pcPoint, curve.pc);
  s.points.set(curve.record.ptPoint, curve.pt);
  s.points.set(curve.record.centrePoint, curve.centre);
  printCurveReport(s.console, s.points, report, safePoint);
  station = report.nextStation;
  return true;
}

}  // namespace

void handleHal(Session& s) {
  showFormatHelp(s, FormatHelp::SeeDocumentation);
  const std::optional<CurveMode> mode = readMode(s);
  Real station = 0;
  if (mode != CurveMode::Points && !readStartingStation(s, station)) return;
  // One curve entry after another while they end with "/"; an entry that cannot be used is
  // read again.
  for (;;) {
    bool laidOut = false;
    bool noSolution = false;
    withDataEntry(
        s, FormatHelp::None,
        [&](const DataEntry& e) {
          const std::size_t mark = s.points.undoLogMark();
          try {
            laidOut = layOutCurve(s, mode, e, station);
          } catch (const ArithmeticFault&) {
            // A curve without a solution takes back only its own points: the curves of the
            // chain laid out before it stay as they were printed.
            s.points.rollbackTo(mark);
            s.fail("NO SOLUTION");
            noSolution = true;
          }
        },
        OnInvalid::AskAgainAtOnce);
    const bool another = s.loop.repeatRequest == kRepeatRequested;
    if (s.entry.isQuit() || noSolution) {
      if (another) continue;
      return;
    }
    if (!laidOut) continue;  // refused with its own message
    s.waitKey();
    if (!another) return;
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
