#pragma once

// A parabolic vertical curve between two grade lines that meet at the point of vertical
// intersection (PVI). With equal tangents it is one parabola centred on the PVI's station;
// with unequal tangents it is two parabolas that meet at the PVI's station with a common
// tangent there, the grade of the line joining the midpoints of the two tangents. Stations and
// elevations are feet, grades are carried as fractions (0.05 for 5 %). Everything is worked
// in double precision, whichever precision the calculator keeps.

#include <optional>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The curve's data as entered: the PVI, both grades in percent (rising positive), the lengths
// before and after the PVI (a length after of 0: a curve of the length before, centred on the
// PVI) and the station interval of the table (0: no table).
struct VerticalCurveData {
  double pviStation = 0;
  double pviElevation = 0;
  double backGradePercent = 0;
  double forwardGradePercent = 0;
  double lengthBefore = 0;
  double lengthAfter = 0;
  double interval = 0;
};

// A station on the curve with its elevation and its grade in percent.
struct CurveStation {
  double station = 0;
  double elevation = 0;
  double gradePercent = 0;
};

// Two stations closer than this print as the same station.
inline constexpr double kSameStation = 0.0005;

class VerticalCurve {
 public:
  // Raises InvalidData for a negative length, a length before the PVI of 0 or equal grades,
  // and ArithmeticFault when an element of the curve is not a finite number.
  explicit VerticalCurve(const VerticalCurveData& data);

  double bvcStation() const { return pviStation_ - before_; }
  double evcStation() const { return pviStation_ + after_; }
  double pviStation() const { return pviStation_; }
  double bvcElevation() const { return bvcElevation_; }
  double pviElevation() const { return pviElevation_; }
  double evcElevation() const { return evcElevation_; }
  double length() const { return before_ + after_; }
  double backGradePercent() const { return backGrade_ * 100; }
  double forwardGradePercent() const { return forwardGrade_ * 100; }
  // The length of curve per percent of change of grade.
  double kValue() const;
  // A crest: the grade falls along the curve (its turning point is a high point).
  bool isCrest() const { return forwardGrade_ < backGrade_; }

  // True when `station` lies from BVC to EVC, stations that print as BVC or EVC included.
  bool holds(double station) const;
  // The elevation and grade at a station the curve holds. Raises ArithmeticFault when a
  // result is not a finite number.
  CurveStation at(double station) const;
  // The high point of a crest or the low point of a sag, when it lies strictly between BVC
  // and EVC (the grade changes sign along the curve).
  std::optional<CurveStation> turningPoint() const;

 private:
  double pviStation_;
  double pviElevation_;
  double backGrade_;
  double forwardGrade_;
  double before_;           // BVC to the PVI's station
  double after_;            // the PVI's station to EVC
  double middleGrade_;      // the common tangent at the PVI's station
  double bvcElevation_;     // on the back grade line
  double evcElevation_;     // on the forward grade line
  double middleElevation_;  // the curve at the PVI's station
};

// The stations of the table: BVC, each multiple of the interval strictly between BVC and EVC
// (multiples that would print as BVC or EVC left out), and EVC.
class StationTable {
 public:
  // The most rows a table prints.
  static constexpr double kMostRows = 10000;

  // Raises InvalidData for an interval of 0 or less, one that would give more than kMostRows
  // rows, or one too fine for the stations to step by it.
  StationTable(const VerticalCurve& curve, double interval);

  int rows() const { return multiples_ + 2; }
  // Row k, counted from 0.
  double station(int k) const;

 private:
  double bvc_;
  double evc_;
  double interval_;
  double firstMultiple_;  // the first multiple's number: firstMultiple_ * interval_
  int multiples_;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
