#include "curves/vertical_curve.hpp"

#include <algorithm>
#include <cmath>

#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// A multiple of the interval is counted exactly in a double below this.
constexpr double kMostMultiple = 0x1p52;

}  // namespace

VerticalCurve::VerticalCurve(const VerticalCurveData& data)
    : pviStation_(data.pviStation),
      pviElevation_(data.pviElevation),
      backGrade_(data.backGradePercent / 100),
      forwardGrade_(data.forwardGradePercent / 100) {
  if (data.lengthBefore < 0 || data.lengthAfter < 0 || data.lengthBefore == 0) {
    throw InvalidData{};
  }
  if (data.backGradePercent == data.forwardGradePercent) throw InvalidData{};
  const bool equalTangents = data.lengthAfter == 0;
  before_ = equalTangents ? data.lengthBefore / 2 : data.lengthBefore;
  after_ = equalTangents ? data.lengthBefore / 2 : data.lengthAfter;
  const double length = checked(before_ + after_);
  middleGrade_ = checked((backGrade_ * before_ + forwardGrade_ * after_) / length);
  bvcElevation_ = checked(pviElevation_ - backGrade_ * before_);
  evcElevation_ = checked(pviElevation_ + forwardGrade_ * after_);
  // The curve passes below (sag) or above (crest) the PVI by the middle ordinate.
  middleElevation_ =
      checked(pviElevation_ + before_ * after_ * (forwardGrade_ - backGrade_) / (2 * length));
  checked(bvcStation());
  checked(evcStation());
  checked(kValue());
}

double VerticalCurve::kValue() const {
  return length() / std::fabs(forwardGradePercent() - backGradePercent());
}

bool VerticalCurve::holds(double station) const {
  return station >= bvcStation() - kSameStation && station <= evcStation() + kSameStation;
}

CurveStation VerticalCurve::at(double station) const {
  // Along a parabola the grade changes at a steady rate, so the elevation changes by the
  // distance times the mean of the grades at its two ends.
  double start = 0;
  double startElevation = 0;
  double startGrade = 0;
  double gradeChange = 0;  // over the whole part
  double partLength = 0;
  if (station <= pviStation_) {
    start = bvcStation();
    startElevation = bvcElevation_;
    startGrade = backGrade_;
    gradeChange = middleGrade_ - backGrade_;
    partLength = before_;
  } else {
    start = pviStation_;
    startElevation = middleElevation_;
    startGrade = middleGrade_;
    gradeChange = forwardGrade_ - middleGrade_;
    partLength = after_;
  }
  const double d = station - start;
  const double grade = startGrade + gradeChange * (d / partLength);
  const double elevation = startElevation + d * (startGrade + grade) / 2;
  return CurveStation{station, checked(elevation), checked(grade * 100)};
}

std::optional<CurveStation> VerticalCurve::turningPoint() const {
  const bool signChanges =
      (backGrade_ > 0 && forwardGrade_ < 0) || (backGrade_ < 0 && forwardGrade_ > 0);
  if (!signChanges) return std::nullopt;
  // The grade runs from the back grade to the middle grade along the part before the PVI's
  // station, then on to the forward grade: it is zero on the part where it changes sign.
  double station = 0;
  if (middleGrade_ * backGrade_ > 0) {
    station = pviStation_ - middleGrade_ * after_ / (forwardGrade_ - middleGrade_);
  } else {
    station = bvcStation() - backGrade_ * before_ / (middleGrade_ - backGrade_);
  }
  return at(checked(station));
}

StationTable::StationTable(const VerticalCurve& curve, double interval)
    : bvc_(curve.bvcStation()), evc_(curve.evcStation()), interval_(interval) {
  if (!(interval > 0)) throw InvalidData{};
  const double low = bvc_ + kSameStation;
  const double high = evc_ - kSameStation;
  if (!(std::max(std::fabs(low), std::fabs(high)) / interval < kMostMultiple)) {
    throw InvalidData{};
  }
  firstMultiple_ = std::floor(low / interval) + 1;
  const double lastMultiple = std::ceil(high / interval) - 1;
  const double multiples = std::max(0.0, lastMultiple - firstMultiple_ + 1);
  if (multiples + 2 > kMostRows) throw InvalidData{};
  multiples_ = static_cast<int>(multiples);
}

double StationTable::station(int k) const {
  if (k == 0) return bvc_;
  if (k == rows() - 1) return evc_;
  return (firstMultiple_ + k - 1) * interval_;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
