// SPI: a circular curve joined to its tangents by two equal clothoid spirals. The tangents run
// through stored points; the report gives the curve's elements, its four stations and, with a
// staking interval, the deflections and chords of every full station from the T.S., the S.C.
// and the S.T. With a first new point the T.S., S.C., C.S., S.T. and the arc's centre are
// stored under it and the four numbers after it.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/angles.hpp"
#include "core/errors.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "curves/commands.hpp"
#include "curves/curve_report.hpp"
#include "curves/spiral.hpp"
#include "loop/command_frame.hpp"
#include "platform/console.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr int kSpiralPoints = 5;  // T.S., S.C., C.S., S.T., centre

// The labels of the stored points, in the order they are stored.
constexpr std::array<std::string_view, kSpiralPoints> kPointLabels = {"T.S.", "S.C.", "C.S.",
                                                                      "S.T.", "CENTER"};

// The parts of the staking table, in station order, and their headings.
constexpr std::array<StakingPart, 3> kStakingParts = {StakingPart::EntrySpiral, StakingPart::Arc,
                                                      StakingPart::ExitSpiral};
constexpr std::array<std::string_view, 3> kStakingHeadings = {"FROM T.S.", "FROM S.C.",
                                                              "FROM S.T."};

struct SpiralCurve {
  Real number = 0;  // printed in the heading
  SpiralElements elements;
  SpiralStations stations;
  SpiralPoints points;
  std::vector<SpiralStaking> staking;  // the parts of the table; none without an interval
  int firstPoint = 0;                  // the first of the five stored points; 0: none stored
};

// The curve of one entry: CURVE NO., BK PT, PI PT, FWD PT, R, LS, PI STA, INTERVAL, FIRST NEW
// PT. Data that cannot be used raises InvalidData or UndefinedPoint.
SpiralCurve readSpiralCurve(Session& s, const DataEntry& e) {
  e.expectCount(9);
  const Point back = s.input(e.point(2));
  const Point pi = s.input(e.point(3));
  const Point forward = s.input(e.point(4));
  SpiralCurve curve;
  curve.number = e.value(1);
  const double interval = e.value(8);
  curve.firstPoint = e.whole(9, 0, e.highestPoint() - (kSpiralPoints - 1));
  if (interval < 0) throw InvalidData{};
  // A point on the P.I. leaves its tangent without a direction.
  if (Distance(back, pi) == 0 || Distance(pi, forward) == 0) throw InvalidData{};

  const Azimuth backAzimuth = AzimuthFromDeltas(pi - back);
  const Azimuth forwardAzimuth = AzimuthFromDeltas(forward - pi);
  curve.elements = spiralElements(WithinHalfTurn(forwardAzimuth - backAzimuth), double{e.value(5)},
                                  double{e.value(6)});
  curve.stations = spiralStations(curve.elements, double{e.value(7)});
  curve.points = spiralPoints(curve.elements, pi, backAzimuth, forwardAzimuth);
  // An interval too fine for the stations is refused here, before anything is stored or shown.
  if (interval > 0) {
    for (const StakingPart part : kStakingParts)
      curve.staking.emplace_back(curve.elements, curve.stations, part, interval);
  }
  return curve;
}

void printElements(Console& c, Real number, const SpiralElements& el) {
  static const Template kNumber("SPIRAL CURVE NO. ###");
  static const Template kDeflection("DEFLECTION=### ## ## !");
  static const Template kRadius("RADIUS=#######.###");
  static const Template kSpiralLength("SPIRAL LENGTH=#######.###");
  static const Template kSpiralAngle("SPIRAL ANGLE=### ## ##");
  static const Template kArc("CIRCULAR ARC=#######.###");
  static const Template kXy("XC=#######.###  YC=#######.###");
  static const Template kPk("P=#######.###  K=#######.###");
  static const Template kTangent("TANGENT=#######.###");
  static const Template kExternal("EXTERNAL=#######.###");
  static const Template kTangents("LONG TANGENT=#######.###  SHORT TANGENT=#######.###");
  static const Template kChord("SPIRAL CHORD=#######.###");
  const Dms delta = AngleToDMS(el.delta);
  const Dms theta = AngleToDMS(el.theta);
  c.printLine(kNumber({number}));
  c.newLine();
  c.printLine(kDeflection({delta.deg, delta.min, delta.sec, el.toTheRight ? "R" : "L"}));
  c.printLine(kRadius({el.radius}));
  c.printLine(kSpiralLength({el.spiralLength}));
  c.printLine(kSpiralAngle({theta.deg, theta.min, theta.sec}));
  c.printLine(kArc({el.circularArc}));
  c.printLine(kXy({el.xc, el.yc}));
  c.printLine(kPk({el.p, el.k}));
  c.printLine(kTangent({el.tangent}));
  c.printLine(kExternal({el.external}));
  c.printLine(kTangents({el.longTangent, el.shortTangent}));
  c.printLine(kChord({el.spiralChord}));
  c.newLine();
  c.newLine();
}

void printStoredPoints(Console& c, const PointStore& points, int first) {
  for (int k = 0; k < kSpiralPoints; ++k)
    printLabelledPoint(c, kPointLabels[k], first + k, points.get(first + k));
  c.newLine();
  c.newLine();
}

// A long table passes a safe point at every row.
void printFieldData(Session& s, const std::vector<SpiralStaking>& parts) {
  Console& c = s.console;
  printFieldDataHeading(c);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) c.newLine();
    c.printLine(kStakingHeadings[k]);
    const SpiralStaking& staking = parts[k];
    for (std::int64_t i = 0; i < staking.rows(); ++i) {
      s.safePoint();
      const SpiralStake stake = staking.row(i);
      printStakingRow(c, stake.station, stake.deflection, stake.chord);
    }
  }
}

}  // namespace

void handleSpi(Session& s) {
  withDataEntry(s, FormatHelp::SpiralCurve, [&](const DataEntry& e) {
    const SpiralCurve curve = readSpiralCurve(s, e);
    const SpiralPoints& p = curve.points;
    if (curve.firstPoint > 0) {
      const std::array<Point, kSpiralPoints> at = {p.ts, p.sc, p.cs, p.st, p.centre};
      for (int k = 0; k < kSpiralPoints; ++k)
        s.points.set(curve.firstPoint + k, at[k]);
    }
    printElements(s.console, curve.number, curve.elements);
    const SpiralStations& st = curve.stations;
    printStationing(s.console,
                    {{"T.S.", st.ts}, {"S.C.", st.sc}, {"C.S.", st.cs}, {"S.T.", st.st}});
    if (curve.firstPoint > 0) printStoredPoints(s.console, s.points, curve.firstPoint);
    if (!curve.staking.empty()) printFieldData(s, curve.staking);
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
