#pragma once

// A circular curve between two tangents joined to each of them by an equal clothoid
// transition spiral: its elements, its four stations (T.S., S.C., C.S., S.T.), its points and
// the deflections and chords for staking it out. Everything is worked in double precision
// whatever the kept precision; nothing here touches the point store or the screen.

#include <cstdint>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// A point of a clothoid that leaves its tangent with zero curvature: `along` the tangent and
// `offset` square to it, toward the side the spiral turns.
struct SpiralOffsets {
  double along = 0;
  double offset = 0;
};

// The point of the clothoid of parameter radius x spiralLength at `length` along the spiral
// from its tangent point, from the series of the Fresnel integrals (enough terms for any
// spiral angle up to a quarter turn).
SpiralOffsets spiralOffsetsAt(double length, double radius, double spiralLength);

struct SpiralElements {
  Angle delta;             // the deflection at the P.I., positive
  bool toTheRight = true;  // the side the curve turns
  double radius = 0;
  double spiralLength = 0;  // of each of the two spirals
  Angle theta;              // the spiral angle, spiralLength / (2 radius)
  double circularArc = 0;   // radius x (delta - 2 theta)
  double xc = 0;            // the S.C. from the T.S., along and square to the back tangent
  double yc = 0;
  double p = 0;  // the shift of the circle from the tangent
  double k = 0;  // the point of the tangent abreast of the circle's shifted P.C., from the T.S.
  double tangent = 0;       // P.I. to T.S. and to S.T.
  double external = 0;      // P.I. to the middle of the circular arc
  double longTangent = 0;   // T.S. to the meeting of the tangents at T.S. and S.C.
  double shortTangent = 0;  // that meeting to the S.C.
  double spiralChord = 0;   // T.S. to S.C.
};

// The elements of the spiral curve of deflection `delta` (signed: negative to the left).
// Raises InvalidData for a radius or spiral length of 0 or less, for tangents in one line,
// and for a deflection too small to hold the two spirals (|delta| <= 2 theta).
SpiralElements spiralElements(Angle delta, double radius, double spiralLength);

struct SpiralStations {
  double ts = 0;
  double sc = 0;
  double cs = 0;
  double st = 0;
};

SpiralStations spiralStations(const SpiralElements& el, double piStation);

struct SpiralPoints {
  Point ts;
  Point sc;
  Point cs;
  Point st;
  Point centre;
};

// The curve's points about the P.I., the back tangent running along `back` into it and the
// forward tangent along `forward` out of it.
SpiralPoints spiralPoints(const SpiralElements& el, Point pi, Azimuth back, Azimuth forward);

// The three parts of the staking table, each staked from its own instrument point.
enum class StakingPart {
  EntrySpiral,  // from the T.S.: deflection from the back tangent, chord from the T.S.
  Arc,          // from the S.C.: deflection from the tangent there, chord from the row before
  ExitSpiral,   // from the S.T.: deflection from the forward tangent, chord from the S.T.
};

struct SpiralStake {
  double station = 0;
  Angle deflection;
  double chord = 0;
};

// The rows of one part of the table in station order: its first station, every full station
// (a multiple of the interval) strictly inside the part, its last station. The number of rows
// is known before the first one is asked for.
class SpiralStaking {
 public:
  // Raises InvalidData for an interval of 0 or less, or one too fine to tell the part's full
  // stations apart or giving the part more than 100,000 of them.
  SpiralStaking(const SpiralElements& el, const SpiralStations& stations, StakingPart part,
                double interval);

  std::int64_t rows() const { return fullStations_ + 2; }
  // Row `i`, 0 to rows() - 1.
  SpiralStake row(std::int64_t i) const;

 private:
  double stationOf(std::int64_t i) const;
  // How far row `i` stands along the part from its first station.
  double distanceOf(std::int64_t i) const;

  StakingPart part_;
  double radius_ = 0;
  double spiralLength_ = 0;
  double first_ = 0;  // the part's first and last stations, and its length
  double last_ = 0;
  double length_ = 0;
  double interval_ = 0;
  std::int64_t firstFull_ = 0;  // the index of the first full station: its station / interval
  std::int64_t fullStations_ = 0;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
