#pragma once

// The best-fit transformation of a job's points onto the same points known in another system,
// by least squares: a similarity (scale, rotation, two shifts), a rigid motion (the scale held
// at 1) or an affine transformation (six parameters). Pure arithmetic in double precision, in
// both precision modes; it knows no session.

#include <optional>
#include <span>
#include <vector>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

enum class FitMode { Similarity = 1, Rigid = 2, Affine = 3 };

// The fewest common points that determine a transformation of the mode.
int fewestCommonPoints(FitMode mode);

// A point where the job has it and where it is known in the other system.
struct CommonPoint {
  Point job;
  Point known;
};

// E' = shiftEast + a e + b n, N' = shiftNorth + c e + d n. A similarity has c = -b and d = a:
// its scale is hypot(a, c) and its rotation, counter-clockwise on the map, atan2(c, a).
struct PlaneTransformation {
  double a = 1;
  double b = 0;
  double c = 0;
  double d = 1;
  double shiftNorth = 0;
  double shiftEast = 0;

  Point operator()(Point p) const {
    return Point{shiftNorth + c * p.east + d * p.north, shiftEast + a * p.east + b * p.north};
  }
  double scale() const;
  Angle rotation() const;
};

struct Fit {
  PlaneTransformation transformation;
  std::vector<Delta> residuals;  // per common point: transformed minus known
  double rms = 0;                // root mean square of the residuals' lengths
};

// The least-squares fit of the mode; nullopt when the common points do not determine it:
// fewer than the mode needs, the job's points all at one place, or (affine) on one line.
std::optional<Fit> fitTransformation(FitMode mode, std::span<const CommonPoint> common);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
