/*
 * Turns a fitted circular curve into its printed report, in two stages. The first works out the
 * elements and stations and walks the whole field-data table without printing it; the second
 * prints from that result. Both stages run the same walk over the same stations, so the table that
 * was checked is the table that is shown. A curve of the Points mode has no stationing: it passes
 * through with its arc length only and is printed with its stored points instead of a table.
 */
#include "curves/curve_report.hpp"

#include <cmath>
#include <string_view>

#include "core/errors.hpp"
#include "core/point_line.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "platform/console.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

const std::array<std::string_view, 3> CurvePointLabelTable = {"P.C.", "P.T.", "CENTER"};

CurveElements computeElements(const CurveRecord& curve, Real runningStation) {
  const double r = curve.radius;
  const double half = curve.delta.rad / 2;
  CurveElements el;
  // The central angle in degrees of 100 feet of arc: a radius of 1000 gives about 5.730.
  el.degreeOfCurvature = toKept(100 * kDegreesPerRadian / r);
  el.longChord = toKept(2 * r * std::sin(half));
  el.arcLength = checked(r * curve.delta.rad);
  el.externalOrdinate = toKept(r * (1 / std::cos(half) - 1));
  el.middleOrdinate = toKept(r * (1 - std::cos(half)));
  // Stations are in the kept precision, as the surveyor's running station is.
  el.pcStation = finiteKept(runningStation - curve.tangent + curve.backDistance);
  // The P.T. is reached along the arc, not by way of the P.I., so its station is the P.C.'s plus
  // the arc length and is less than the P.I.'s plus the tangent.
  el.ptStation = toKept(double{el.pcStation} + el.arcLength);
  el.piStation = finiteKept(el.pcStation + curve.tangent);
  return el;
}

StakingWalk::StakingWalk(Real pcStation, Real ptStation, Real interval, double radius)
    : station_(pcStation), ptStation_(ptStation), interval_(interval), radius_(radius) {
  // The first full station is the smallest multiple of the interval above the P.C.; a P.C.
  // on a full station steps a whole interval.
  const double firstFull =
      (std::floor(double{pcStation} / double{interval}) + 1) * double{interval};
  // With a P.C. at 1234.5 and an interval of 100, floor gives 12, the first full station is 1300
  // and the first step 65.5. floor also holds for negative stations: from -50 the step is 50, to
  // station 0.
  step_ = toKept(firstFull - double{pcStation});
}

// Each call moves on by step_, which is the part interval at first, then whole intervals, and at
// the P.T. whatever is left.
bool StakingWalk::next(StakingRow& row) {
  if (done_) return false;
  const Real previous = station_;
  station_ = station_ + step_;
  // In double precision, a P.T. at 1500.000003 takes over the full station 1500, so the two share
  // one row.
  if (station_ >= ptStation_ - static_cast<Real>(kFullStationAtPt)) {
    station_ = ptStation_;
    // The last step is measured again from the row before, so that its deflection and chord reach
    // exactly to the P.T.
    step_ = station_ - previous;
    done_ = true;
  } else if (!(station_ > previous)) {
    // A step smaller than the spacing of representable numbers at this station leaves the sum
    // unchanged, and the walk would never end. The negated comparison catches a NaN as well.
    throw InvalidData{};
  }
  // Half the central angle of the step's arc, which is what the step adds to the deflection. For a
  // radius of 1000 and a step of 100 it is 0.05 radians, and the chord is 2000 * sin(0.05), about
  // 99.958.
  const double subtended = double{step_} / (2 * radius_);
  deflection_ += subtended;
  row.station = station_;
  row.deflection = Angle{checked(deflection_)};
  row.chord = toKept(2 * radius_ * std::sin(subtended));
  step_ = interval_;
  return true;
}

namespace {

constexpr int kRowsBetweenSafePoints = 1024;

// Every row of the field data after the P.C.'s, each handed to `onRow`, with a safe point
// every kRowsBetweenSafePoints rows.
template <class OnRow>
void walkFieldData(const CurveRecord& curve, const CurveElements& el,
                   const std::function<void()>& safePoint, OnRow onRow) {
  StakingWalk walk(el.pcStation, el.ptStation, curve.interval, curve.radius);
  StakingRow row;
  for (int sinceSafePoint = 0; walk.next(row); ++sinceSafePoint) {
    // The first safe point comes after 1024 rows, before the next one is handed on.
    if (sinceSafePoint == kRowsBetweenSafePoints) {
      safePoint();
      sinceSafePoint = 0;
    }
    onRow(row);
  }
}

}  // namespace

CurveReport prepareCurveReport(const CurveRecord& curve, Real runningStation,
                               const std::function<void()>& safePoint) {
  // The running station is the starting value of nextStation, so a curve of the Points mode hands
  // it back unchanged.
  CurveReport report{curve, {}, runningStation};
  if (!hasStationing(curve.mode)) {
    report.elements.arcLength = checked(curve.radius * curve.delta.rad);
    return report;
  }
  if (!(curve.interval > 0)) throw InvalidData{};
  report.elements = computeElements(curve, runningStation);
  const CurveElements& el = report.elements;
  const double intervals = (double{el.ptStation} - double{el.pcStation}) / double{curve.interval};
  // Checked before the dry run, which would otherwise have no useful bound on its length; a NaN is
  // refused too.
  if (!(intervals <= kMostStakingIntervals)) throw InvalidData{};
  // A dry run of the field data, so that a table that cannot be finished is refused before
  // anything of the curve is shown.
  walkFieldData(curve, el, safePoint, [](const StakingRow&) {});
  // The next curve's back distance is measured from this P.I., so the tangent is taken off again.
  // With a P.T. at 597.396 and a tangent of 100, nextStation is 497.396; a next curve with back
  // distance 600 and tangent 150 then has its P.C. at 947.396, 350 past this P.T.
  report.nextStation = finiteKept(el.ptStation - curve.tangent);
  return report;
}

namespace {

void printHeading(Console& c, const CurveRecord& curve, double arcLength) {
  static const Template kNumber("CURVE NO. ###");
  static const Template kDeflection("DEFLECTION=#### ## ##");
  static const Template kTangent("TANGENT=#######.###");
  static const Template kRadius("RADIUS=#######.###");
  static const Template kArcLength("ARC LENGTH=#######.###");
  const Dms d = AngleToDMS(curve.delta);
  c.printLine(kNumber({curve.number}));
  c.newLine();
  c.printLine(kDeflection({d.deg, d.min, d.sec}));
  c.printLine(kTangent({curve.tangent}));
  c.printLine(kRadius({curve.radius}));
  c.printLine(kArcLength({arcLength}));
}

// The curve's points as stored: each point line after its label.
void printCurvePoints(Console& c, const PointStore& points, const CurveRecord& curve) {
  // In the order of CurvePointLabelTable, since one index serves both.
  const int numbers[] = {curve.pcPoint, curve.ptPoint, curve.centrePoint};
  for (int k = 0; k < 3; ++k)
    printLabelledPoint(c, CurvePointLabelTable[k], numbers[k], points.get(numbers[k]));
  for (int k = 0; k < 3; ++k)
    c.newLine();
}

void printElements(Console& c, const CurveElements& el) {
  static const Template kDegree("DEGREE OF CURVATURE=####.###");
  static const Template kExternal("EXTERNAL ORDINATE=#######.###");
  static const Template kMiddle("MIDDLE ORDINATE=#######.###");
  static const Template kChord("LONG CHORD=#######.###");
  c.printLine(kDegree({el.degreeOfCurvature}));
  c.printLine(kExternal({el.externalOrdinate}));
  c.printLine(kMiddle({el.middleOrdinate}));
  c.printLine(kChord({el.longChord}));
  c.newLine();
  c.newLine();
}

void printFieldData(Console& c, const CurveRecord& curve, const CurveElements& el,
                    const std::function<void()>& safePoint) {
  printFieldDataHeading(c);
  // The walk starts after the P.C., so its row is printed here, with no deflection and no chord.
  printStakingRow(c, double{el.pcStation}, Angle{0}, 0);
  walkFieldData(curve, el, safePoint, [&](const StakingRow& row) {
    printStakingRow(c, double{row.station}, row.deflection, double{row.chord});
  });
}

}  // namespace

void printStationing(Console& c, std::initializer_list<LabelledStation> stations) {
  static const Template kStation("\\  \\ STA #######.###");
  c.printLine("STATIONING");
  c.newLine();
  for (const LabelledStation& at : stations)
    c.printLine(kStation({at.label, at.station}));
  c.newLine();
  c.newLine();
}

void printLabelledPoint(Console& c, std::string_view label, int number, Point at) {
  // The label field is six wide and two blanks follow, so the point starts in the same column
  // after "P.C." as after "CENTER".
  static const Template kLabel("\\    \\  ");
  static const Template kPoint("PT. ### #######.### ! #######.### !");
  c.printLine(kLabel({label}) + PointLine(kPoint, number, at));
}

void printFieldDataHeading(Console& c) {
  // "STATION" from column 4, "DEFL." from column 21, "CHORD" from column 33.
  static constexpr std::string_view kColumns = "   STATION          DEFL.       CHORD";
  c.printLine("FIELD DATA");
  c.newLine();
  c.printLine(kColumns);
  c.newLine();
}

void printStakingRow(Console& c, double station, Angle deflection, double chord) {
  static const Template kRow("#####.###      ### ## ## #######.###");
  const Dms d = AngleToDMS(deflection);
  c.printLine(kRow({station, d.deg, d.min, d.sec, chord}));
}

void printCurveReport(Console& console, const PointStore& points, const CurveReport& report,
                      const std::function<void()>& safePoint) {
  const CurveRecord& curve = report.curve;
  printHeading(console, curve, report.elements.arcLength);
  // Only the arc length was worked out for this mode; the other elements are still 0.
  if (!hasStationing(curve.mode)) {
    printCurvePoints(console, points, curve);
    return;
  }
  const CurveElements& el = report.elements;
  printElements(console, el);
  printStationing(console, {{"P.C.", double{el.pcStation}},
                            {"P.I.", double{el.piStation}},
                            {"P.T.", double{el.ptStation}}});
  printFieldData(console, curve, el, safePoint);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
