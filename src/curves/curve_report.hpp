#pragma once

// One circular curve's report: its elements, its stationing and the deflection-angle field
// data for staking it out from the P.C. Stations are feet along the alignment, in the kept
// precision, carried from curve to curve by the running station.

#include <array>
#include <functional>
#include <initializer_list>
#include <string_view>

#include "core/angles.hpp"
#include "core/precision.hpp"
#include "platform/console.hpp"

namespace korvelin {
class PointStore;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

enum class CurveMode {
  Points = 1,      // from stored points; reported with its P.C., P.T. and centre
  Stationing = 2,  // from stored points; reported with stationing and field data
  Deflection = 3,  // from a given deflection angle; stationing and field data
};

inline bool hasStationing(CurveMode mode) { return mode != CurveMode::Points; }

// The labels of the points of a curve reported from stored points: P.C., P.T., centre.
extern const std::array<std::string_view, 3> CurvePointLabelTable;

struct CurveRecord {
  CurveMode mode = CurveMode::Points;
  Real number = 0;  // printed in the heading
  Angle delta;      // deflection angle at the P.I., positive
  Real tangent = 0;
  double radius = 0;      // positive
  Real backDistance = 0;  // from the station point before the curve to its P.I.
  Real interval = 0;      // spacing of the full stations, stationing modes
  int pcPoint = 0;        // Points mode: where the P.C., P.T. and centre are stored
  int ptPoint = 0;
  int centrePoint = 0;
};

struct CurveElements {
  Real degreeOfCurvature = 0;  // arc definition: central angle of 100 feet of arc
  Real longChord = 0;
  double arcLength = 0;
  Real externalOrdinate = 0;
  Real middleOrdinate = 0;
  Real pcStation = 0;
  Real piStation = 0;
  Real ptStation = 0;
};

// Elements and stations of a curve whose station point before it stands at `runningStation`.
// A value that is not a finite number raises ArithmeticFault.
CurveElements computeElements(const CurveRecord& curve, Real runningStation);

// One row of the field data: the station, the deflection from the back tangent at the P.C.
// to the chord to that station, and the chord from the row before.
struct StakingRow {
  Real station = 0;
  Angle deflection;
  Real chord = 0;
};

// The rows of the field data after the P.C.'s own: every full station (a multiple of the
// interval) past the P.C., then the P.T.
class StakingWalk {
 public:
  StakingWalk(Real pcStation, Real ptStation, Real interval, double radius);

  // The next row; false after the P.T.'s row. Raises InvalidData when the
  // stations cannot advance by the interval (an interval too fine for the stations).
  bool next(StakingRow& row);

 private:
  Real station_;
  Real ptStation_;
  Real interval_;
  double radius_;
  Real step_;
  double deflection_ = 0;
  bool done_ = false;
};

// A full station closer than this before the P.T. is the P.T.'s own row. In double precision
// the P.T. of a curve typed to its printed digits falls a few millionths of a foot past the
// full station it stands on, and the table would print that station twice, the second time
// with a chord of 0.000. Single precision keeps its rows as its formulas give them.
inline constexpr double kFullStationAtPt = kDoublePrecision ? 0.0005 : 0;

// The most intervals from the P.C. to the P.T. a field-data table may span. Single
// precision's stations stop advancing long before (after about 2^24 intervals, where the
// walk refuses the interval as too fine); double precision's would walk on for as many
// intervals as a double counts.
inline constexpr double kMostStakingIntervals = 0x1p27;

struct CurveReport {
  CurveRecord curve;
  CurveElements elements;  // stationing modes only
  Real nextStation = 0;    // the running station after the curve, stationing modes only
};

// Works out everything the report prints and checks that it can be printed: non-finite
// values raise ArithmeticFault; an interval of 0 or less, one too fine for the stations, or
// one that would give more than kMostStakingIntervals rows raises InvalidData. Nothing is
// printed or stored. `safePoint` is called every so many rows of the field data's dry run.
CurveReport prepareCurveReport(const CurveRecord& curve, Real runningStation,
                               const std::function<void()>& safePoint);

// Prints the report; in Points mode the three points are printed from `points`. `safePoint`
// is called every so many rows of the field data.
void printCurveReport(Console& console, const PointStore& points, const CurveReport& report,
                      const std::function<void()>& safePoint);

// The rows of a curve report that other curve reports share.
// A station of the stationing after its label ("P.C.", "T.S.", ...).
struct LabelledStation {
  std::string_view label;
  double station = 0;
};
// The stationing: its title, an empty row, a "P.C. STA ..." row for each station in the order
// given, and two empty rows.
void printStationing(Console& c, std::initializer_list<LabelledStation> stations);
// A stored point of the curve after its label (six characters at most).
void printLabelledPoint(Console& c, std::string_view label, int number, Point at);
// The heading of the field data: its title, the column names and the empty rows about them.
void printFieldDataHeading(Console& c);
// A row of the field data: the station, the deflection and the chord.
void printStakingRow(Console& c, double station, Angle deflection, double chord);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
