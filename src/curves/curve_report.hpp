#pragma once

// One circular curve's report: its elements, its stationing and the deflection-angle field
// data for staking it out from the P.C. Stations are feet along the alignment, single
// precision, carried from curve to curve by the running station.

#include <array>
#include <string_view>

#include "core/angles.hpp"

namespace korvelin {

class Console;
class PointStore;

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
  float number = 0;  // printed in the heading
  Angle delta;       // deflection angle at the P.I., positive
  float tangent = 0;
  double radius = 0;       // positive
  float backDistance = 0;  // from the station point before the curve to its P.I.
  float interval = 0;      // spacing of the full stations, stationing modes
  int pcPoint = 0;         // Points mode: where the P.C., P.T. and centre are stored
  int ptPoint = 0;
  int centrePoint = 0;
};

struct CurveElements {
  float degreeOfCurvature = 0;  // arc definition: central angle of 100 feet of arc
  float longChord = 0;
  double arcLength = 0;
  float externalOrdinate = 0;
  float middleOrdinate = 0;
  float pcStation = 0;
  float piStation = 0;
  float ptStation = 0;
};

// Elements and stations of a curve whose station point before it stands at `runningStation`.
// A value that is not a finite number raises ArithmeticFault.
CurveElements computeElements(const CurveRecord& curve, float runningStation);

// One row of the field data: the station, the deflection from the back tangent at the P.C.
// to the chord to that station, and the chord from the row before.
struct StakingRow {
  float station = 0;
  Angle deflection;
  float chord = 0;
};

// The rows of the field data after the P.C.'s own: every full station (a multiple of the
// interval) past the P.C., then the P.T.
class StakingWalk {
 public:
  StakingWalk(float pcStation, float ptStation, float interval, double radius);

  // The next row; false after the P.T.'s row. Raises InvalidData when single-precision
  // stations cannot advance by the interval (an interval too fine for the stations).
  bool next(StakingRow& row);

 private:
  float station_;
  float ptStation_;
  float interval_;
  double radius_;
  float step_;
  double deflection_ = 0;
  bool done_ = false;
};

struct CurveReport {
  CurveRecord curve;
  CurveElements elements;  // stationing modes only
  float nextStation = 0;   // the running station after the curve, stationing modes only
};

// Works out everything the report prints and checks that it can be printed: non-finite
// values raise ArithmeticFault, an interval of 0 or less or too fine for the stations
// raises InvalidData. Nothing is printed or stored.
CurveReport prepareCurveReport(const CurveRecord& curve, float runningStation);

// Prints the report; in Points mode the three points are printed from `points`.
void printCurveReport(Console& console, const PointStore& points, const CurveReport& report);

}  // namespace korvelin
