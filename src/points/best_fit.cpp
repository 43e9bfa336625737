#include "points/best_fit.hpp"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>

#include "core/errors.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The affine fit takes the job's points as spread over a plane while the smaller axis of their
// spread is at least this part of the larger; below it they lie on one line.
constexpr double kOnOneLine = 1E-9;

// The sums of the least-squares fit, on coordinates taken from the centroids of the two sets,
// which keeps grid coordinates of a million feet from swamping the sums' last digits.
struct CentredSums {
  Point jobCentroid;
  Point knownCentroid;
  double spread = 0;  // sum of e^2 + n^2 of the job's points
  double along = 0;   // sum of e E + n N
  double across = 0;  // sum of e N - n E
};

Point centroid(std::span<const CommonPoint> common, Point CommonPoint::*side) {
  Point sum;
  for (const CommonPoint& p : common) {
    sum.north += (p.*side).north;
    sum.east += (p.*side).east;
  }
  const auto m = static_cast<double>(common.size());
  return Point{sum.north / m, sum.east / m};
}

CentredSums centredSums(std::span<const CommonPoint> common) {
  CentredSums s;
  s.jobCentroid = centroid(common, &CommonPoint::job);
  s.knownCentroid = centroid(common, &CommonPoint::known);
  for (const CommonPoint& p : common) {
    const Delta j = p.job - s.jobCentroid;
    const Delta k = p.known - s.knownCentroid;
    s.spread += j.east * j.east + j.north * j.north;
    s.along += j.east * k.east + j.north * k.north;
    s.across += j.east * k.north - j.north * k.east;
  }
  return s;
}

// The shifts that carry the job's centroid onto the known centroid.
void shiftOntoCentroid(PlaneTransformation& t, Point jobCentroid, Point knownCentroid) {
  t.shiftNorth = 0;
  t.shiftEast = 0;
  const Point moved = t(jobCentroid);
  t.shiftNorth = knownCentroid.north - moved.north;
  t.shiftEast = knownCentroid.east - moved.east;
}

// Scale and rotation (a, b) of E' = a e - b n, N' = b e + a n.
PlaneTransformation turned(double a, double b) {
  PlaneTransformation t;
  t.a = a;
  t.b = -b;
  t.c = b;
  t.d = a;
  return t;
}

PlaneTransformation fitSimilarity(const CentredSums& s) {
  return turned(s.along / s.spread, s.across / s.spread);
}

// The rotation that best turns the job's figure onto the known one, the scale held at 1.
PlaneTransformation fitRigid(const CentredSums& s) {
  const double theta = std::atan2(s.across, s.along);
  return turned(std::cos(theta), std::sin(theta));
}

// Each of E' and N' fitted on (e, n) by least squares, through a rank-revealing QR
// decomposition of the centred job coordinates.
std::optional<PlaneTransformation> fitAffine(std::span<const CommonPoint> common,
                                             const CentredSums& s) {
  const auto m = static_cast<Eigen::Index>(common.size());
  Eigen::MatrixX2d job(m, 2);
  Eigen::MatrixX2d known(m, 2);
  for (Eigen::Index i = 0; i < m; ++i) {
    const CommonPoint& p = common[static_cast<std::size_t>(i)];
    const Delta j = p.job - s.jobCentroid;
    const Delta k = p.known - s.knownCentroid;
    job.row(i) << j.east, j.north;
    known.row(i) << k.east, k.north;
  }
  Eigen::ColPivHouseholderQR<Eigen::MatrixX2d> qr(job);
  qr.setThreshold(kOnOneLine);
  if (qr.rank() < 2) return std::nullopt;
  const Eigen::Matrix2d coefficients = qr.solve(known);
  PlaneTransformation t;
  t.a = coefficients(0, 0);
  t.b = coefficients(1, 0);
  t.c = coefficients(0, 1);
  t.d = coefficients(1, 1);
  return t;
}

bool allAtOnePlace(std::span<const CommonPoint> common) {
  return std::all_of(common.begin(), common.end(), [&](const CommonPoint& p) {
    return p.job.north == common.front().job.north && p.job.east == common.front().job.east;
  });
}

}  // namespace

int fewestCommonPoints(FitMode mode) { return mode == FitMode::Affine ? 3 : 2; }

double PlaneTransformation::scale() const { return std::hypot(a, c); }

Angle PlaneTransformation::rotation() const { return Angle{std::atan2(c, a)}; }

std::optional<Fit> fitTransformation(FitMode mode, std::span<const CommonPoint> common) {
  if (static_cast<int>(common.size()) < fewestCommonPoints(mode) || allAtOnePlace(common)) {
    return std::nullopt;
  }
  const CentredSums sums = centredSums(common);
  std::optional<PlaneTransformation> t;
  if (mode == FitMode::Affine) {
    t = fitAffine(common, sums);
    if (!t) return std::nullopt;
  } else {
    t = mode == FitMode::Similarity ? fitSimilarity(sums) : fitRigid(sums);
  }
  shiftOntoCentroid(*t, sums.jobCentroid, sums.knownCentroid);

  Fit fit{*t, {}, 0};
  double squares = 0;
  for (const CommonPoint& p : common) {
    const Delta r = (*t)(p.job) - p.known;
    fit.residuals.push_back(r);
    squares += r.north * r.north + r.east * r.east;
  }
  fit.rms = checked(std::sqrt(squares / static_cast<double>(common.size())));
  return fit;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
