// VCV: a parabolic vertical curve from its PVI, its grades and its lengths before and after
// the PVI. It reports the curve's ends, its high or low point and a table of stations at a
// given interval, then gives the elevation and grade at each station asked for, entry after
// entry, until the quit answer or an empty entry.

#include <optional>

#include "core/errors.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "curves/commands.hpp"
#include "curves/vertical_curve.hpp"
#include "loop/command_frame.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

struct VerticalCurveReport {
  VerticalCurve curve;
  std::optional<CurveStation> turningPoint;
  std::optional<StationTable> table;
};

// Everything the report prints, worked out and checked before any of it is shown: data that
// cannot be used raises InvalidData, a result that is not a finite number ArithmeticFault.
VerticalCurveReport prepareReport(const DataEntry& e) {
  e.expectCount(7);
  VerticalCurveData data;
  data.pviStation = e.value(1);
  data.pviElevation = e.value(2);
  data.backGradePercent = e.value(3);
  data.forwardGradePercent = e.value(4);
  data.lengthBefore = e.value(5);
  data.lengthAfter = e.value(6);
  data.interval = e.value(7);
  if (data.interval < 0) throw InvalidData{};
  VerticalCurveReport report{VerticalCurve(data), std::nullopt, std::nullopt};
  report.turningPoint = report.curve.turningPoint();
  if (data.interval > 0) {
    report.table.emplace(report.curve, data.interval);
    for (int k = 0; k < report.table->rows(); ++k)
      report.curve.at(report.table->station(k));
  }
  return report;
}

void printStationRow(Console& c, const CurveStation& at) {
  static const Template kRow("########.###  ######.###  ###.###");
  c.printLine(kRow({at.station, at.elevation, at.gradePercent}));
}

void printReport(Console& c, const VerticalCurveReport& report) {
  static const Template kGrades("G1=###.### %  G2=###.### %  L=#######.###  K=######.###");
  static const Template kBvc("BVC STA ########.###  ELEV ######.###");
  static const Template kPvi("PVI STA ########.###  ELEV ######.###");
  static const Template kEvc("EVC STA ########.###  ELEV ######.###");
  static const Template kHigh("HIGH PT STA ########.###  ELEV ######.###");
  static const Template kLow("LOW PT STA ########.###  ELEV ######.###");
  // "STATION" over the station's digits, "ELEV." and "GRADE" over the others'.
  static constexpr std::string_view kColumns = "   STATION      ELEV.     GRADE";
  const VerticalCurve& curve = report.curve;
  c.printLine("VERTICAL CURVE");
  c.printLine(kGrades(
      {curve.backGradePercent(), curve.forwardGradePercent(), curve.length(), curve.kValue()}));
  c.printLine(kBvc({curve.bvcStation(), curve.bvcElevation()}));
  c.printLine(kPvi({curve.pviStation(), curve.pviElevation()}));
  c.printLine(kEvc({curve.evcStation(), curve.evcElevation()}));
  if (const auto& turn = report.turningPoint) {
    c.printLine((curve.isCrest() ? kHigh : kLow)({turn->station, turn->elevation}));
  } else {
    c.printLine("NO HIGH OR LOW POINT ON THE CURVE");
  }
  if (!report.table) return;
  c.newLine();
  c.printLine(kColumns);
  for (int k = 0; k < report.table->rows(); ++k)
    printStationRow(c, curve.at(report.table->station(k)));
}

// One row for each station of the entry, on the curve or not.
void printStations(Console& c, const VerticalCurve& curve, const DataEntry& e) {
  static const Template kOff("STATION ########.### NOT ON THE CURVE");
  for (int i = 1; i <= e.count(); ++i) {
    const double station = e.value(i);
    if (curve.holds(station)) {
      printStationRow(c, curve.at(station));
    } else {
      c.printLine(kOff({station}));
    }
  }
}

// Entries of stations until the quit answer or an empty entry. Each reminder stands on a row
// of its own below the rows before it.
void evaluateStations(Session& s, const VerticalCurve& curve) {
  for (bool more = true; more;) {
    s.console.newLine();
    more = false;
    withDataEntry(s, FormatHelp::CurveStations, [&](const DataEntry& e) {
      if (e.count() == 0) return;
      printStations(s.console, curve, e);
      more = true;
    });
  }
}

}  // namespace

void handleVcv(Session& s) {
  std::optional<VerticalCurveReport> report;
  withDataEntry(s, FormatHelp::VerticalCurve, [&](const DataEntry& e) {
    report.emplace(prepareReport(e));
    printReport(s.console, *report);
  });
  if (!report) return;
  // The curve's entry decides whether the command runs again; the entries of stations do not.
  const int repeatRequest = s.loop.repeatRequest;
  evaluateStations(s, report->curve);
  s.loop.repeatRequest = repeatRequest;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
