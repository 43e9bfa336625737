#include "curves/spiral.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/errors.hpp"
#include "core/precision.hpp"
#include "curves/curve_fit.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The terms of the series kept: the last one, for a spiral angle of a quarter turn, is below
// 1E-19 of the first.
constexpr int kSeriesTerms = 24;

// Full stations further from 0 than this many intervals cannot be told apart reliably.
constexpr double kMostIntervals = 1099511627776.0;  // 2^40

// The most full stations of one part of a table: a stake every foot along 19 miles. An
// interval finer than that for the curve is a slip of the keyboard, not a staking table.
constexpr std::int64_t kMostFullStations = 100000;

}  // namespace

SpiralOffsets spiralOffsetsAt(double length, double radius, double spiralLength) {
  // At `length` the spiral has turned phi = length^2 / (2 radius spiralLength) from its
  // tangent, and
  //   along  = length (1 - phi^2 / (5 2!) + phi^4 / (9 4!) - ...)
  //   offset = length (phi / (3 1!) - phi^3 / (7 3!) + phi^5 / (11 5!) - ...),
  // the term of phi^m being phi^m / ((2m + 1) m!), its sign changing every second m.
  // Worked as two quotients, which neither overflow nor underflow on the way to phi.
  const double phi = (length / spiralLength) * (length / (2 * radius));
  double power = 1;  // phi^m / m!
  double along = 0;
  double offset = 0;
  for (int m = 0; m < kSeriesTerms; ++m) {
    if (m > 0) power *= phi / m;
    const double term = (m / 2 % 2 == 0 ? power : -power) / (2 * m + 1);
    (m % 2 == 0 ? along : offset) += term;
  }
  return SpiralOffsets{length * along, length * offset};
}

SpiralElements spiralElements(Angle delta, double radius, double spiralLength) {
  if (!(radius > 0) || !(spiralLength > 0)) throw InvalidData{};
  if (isDegenerateDeflection(delta)) throw InvalidData{};
  SpiralElements el;
  el.delta = Angle{std::fabs(delta.rad)};
  el.toTheRight = delta.rad > 0;
  el.radius = radius;
  el.spiralLength = spiralLength;
  el.theta = Angle{checked(spiralLength / radius / 2)};
  if (!(el.delta.rad > 2 * el.theta.rad)) throw InvalidData{};

  const double r = radius;
  const double theta = el.theta.rad;
  const SpiralOffsets sc = spiralOffsetsAt(spiralLength, r, spiralLength);
  el.circularArc = checked(r * (el.delta.rad - 2 * theta));
  el.xc = checked(sc.along);
  el.yc = checked(sc.offset);
  // 1 - cos(theta) as 2 sin^2(theta / 2), which keeps its digits for a flat spiral.
  const double halfSin = std::sin(theta / 2);
  el.p = checked(el.yc - 2 * r * halfSin * halfSin);
  el.k = checked(el.xc - r * std::sin(theta));
  const double half = el.delta.rad / 2;
  el.tangent = checked((r + el.p) * std::tan(half) + el.k);
  el.external = checked((r + el.p) / std::cos(half) - r);
  el.longTangent = checked(el.xc - el.yc / std::tan(theta));
  el.shortTangent = checked(el.yc / std::sin(theta));
  el.spiralChord = checked(std::hypot(el.xc, el.yc));
  return el;
}

SpiralStations spiralStations(const SpiralElements& el, double piStation) {
  SpiralStations s;
  s.ts = checked(piStation - el.tangent);
  s.sc = checked(s.ts + el.spiralLength);
  s.cs = checked(s.sc + el.circularArc);
  s.st = checked(s.cs + el.spiralLength);
  return s;
}

SpiralPoints spiralPoints(const SpiralElements& el, Point pi, Azimuth back, Azimuth forward) {
  // Square to a tangent, toward the centre: right of the direction of travel for a curve to
  // the right.
  const double side = el.toTheRight ? 1 : -1;
  const Angle square{kPi / 2};
  SpiralPoints p;
  p.ts = polarStep(pi, -el.tangent, back);
  p.st = polarStep(pi, el.tangent, forward);
  p.sc = polarStep(polarStep(p.ts, el.xc, back), side * el.yc, back + square);
  p.cs = polarStep(polarStep(p.st, -el.xc, forward), side * el.yc, forward + square);
  p.centre = polarStep(polarStep(p.ts, el.k, back), side * (el.radius + el.p), back + square);
  for (const Point q : {p.ts, p.sc, p.cs, p.st, p.centre}) {
    checked(q.north);
    checked(q.east);
  }
  return p;
}

SpiralStaking::SpiralStaking(const SpiralElements& el, const SpiralStations& stations,
                             StakingPart part, double interval)
    : part_(part), radius_(el.radius), spiralLength_(el.spiralLength), interval_(interval) {
  if (!(interval > 0)) throw InvalidData{};
  switch (part) {
    case StakingPart::EntrySpiral:
      first_ = stations.ts;
      last_ = stations.sc;
      length_ = el.spiralLength;
      break;
    case StakingPart::Arc:
      first_ = stations.sc;
      last_ = stations.cs;
      length_ = el.circularArc;
      break;
    case StakingPart::ExitSpiral:
      first_ = stations.cs;
      last_ = stations.st;
      length_ = el.spiralLength;
      break;
  }
  if (!(std::max(std::fabs(first_), std::fabs(last_)) / interval <= kMostIntervals)) {
    throw InvalidData{};
  }
  // The full stations strictly after the first station and strictly before the last; the
  // quotients are mended where their rounding puts a full station on the wrong side.
  auto firstFull = static_cast<std::int64_t>(std::floor(first_ / interval)) + 1;
  if (static_cast<double>(firstFull) * interval <= first_) ++firstFull;
  if (static_cast<double>(firstFull - 1) * interval > first_) --firstFull;
  auto lastFull = static_cast<std::int64_t>(std::ceil(last_ / interval)) - 1;
  if (static_cast<double>(lastFull) * interval >= last_) --lastFull;
  if (static_cast<double>(lastFull + 1) * interval < last_) ++lastFull;
  firstFull_ = firstFull;
  fullStations_ = std::max<std::int64_t>(0, lastFull - firstFull + 1);
  if (fullStations_ > kMostFullStations) throw InvalidData{};
}

double SpiralStaking::stationOf(std::int64_t i) const {
  if (i == 0) return first_;
  if (i == rows() - 1) return last_;
  return static_cast<double>(firstFull_ + i - 1) * interval_;
}

double SpiralStaking::distanceOf(std::int64_t i) const {
  if (i == 0) return 0;
  if (i == rows() - 1) return length_;
  return stationOf(i) - first_;
}

SpiralStake SpiralStaking::row(std::int64_t i) const {
  SpiralStake stake;
  stake.station = stationOf(i);
  const double along = distanceOf(i);
  const double r = radius_;
  switch (part_) {
    case StakingPart::Arc: {
      stake.deflection = Angle{along / (2 * r)};
      const double step = i == 0 ? 0 : along - distanceOf(i - 1);
      stake.chord = 2 * r * std::sin(step / (2 * r));
      return stake;
    }
    case StakingPart::EntrySpiral:
    case StakingPart::ExitSpiral: {
      // Each spiral is staked from its tangent point: the exit spiral's rows stand
      // the rest of its length before the S.T.
      const double fromTangent = part_ == StakingPart::EntrySpiral ? along : length_ - along;
      const SpiralOffsets o = spiralOffsetsAt(fromTangent, r, spiralLength_);
      stake.deflection = Angle{std::atan2(o.offset, o.along)};
      stake.chord = std::hypot(o.along, o.offset);
      return stake;
    }
  }
  return stake;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
