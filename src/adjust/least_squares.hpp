#pragma once

// The least-squares adjustment of a network: Gauss-Newton iterations on the sparse normal
// equations (Eigen's sparse LDL^T factor with a fill-reducing ordering), then the statistics,
// and the covariances the report needs taken from the factor by selected inversion.

#include <functional>
#include <optional>
#include <vector>

#include "adjust/network.hpp"
#include "adjust/observations.hpp"
#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {
namespace adjust {

inline constexpr int kMostIterations = 10;
// Iterations end once no coordinate or elevation changes by this much (job unit).
inline constexpr double kConvergence = 0.00005;
// The standard error ellipse scaled to 95 %: the square root of the chi-square quantile of two
// degrees of freedom.
inline constexpr double kEllipse95 = 2.4477;
// The allowed relative positional precision: 0.07 (job unit) plus 50 ppm of the distance.
inline constexpr double kAllowedConstant = 0.07;
inline constexpr double kAllowedPpm = 50;

// The two-tailed test at 95 % of dof x the reference variance.
struct ChiSquareTest {
  double lower = 0;
  double value = 0;
  double upper = 0;
  bool passed = false;
};

struct Ellipse {
  double major = 0;  // semi-axes, at 95 %
  double minor = 0;
  Azimuth majorAzimuth;  // 0 up to pi
};

struct AdjustedPoint {
  int number = 0;
  Point at;
  double sdNorth = 0;
  double sdEast = 0;
  Ellipse ellipse;
};

struct AdjustedElevation {
  int number = 0;
  double elevation = 0;
  double sd = 0;
};

// The residual of one observation (adjusted minus observed, in its unit: radians for
// angles), and the residual over its own standard deviation; none for an observation no
// other observation checks.
struct Residual {
  double v = 0;
  std::optional<double> standardized;
};

struct RelativePrecision {
  int from = 0;
  int to = 0;
  double distance = 0;
  double major = 0;  // the semi-major axis of the 95 % relative ellipse
  double allowed = 0;
  bool passed = false;
};

struct Adjustment {
  int iterations = 0;
  int observations = 0;
  int unknowns = 0;
  int redundancy = 0;
  double referenceVariance = 1;       // a posteriori; 1 without redundancy
  std::optional<ChiSquareTest> test;  // none without redundancy
  std::vector<AdjustedPoint> points;
  std::vector<AdjustedElevation> elevations;
  std::vector<Residual> residuals;  // one for each observation of the file, in its order
  std::vector<RelativePrecision> pairs;
};

// Adjusts the network. Raises NetworkRefusal for a network the observations do not determine
// ("NETWORK NOT DETERMINED: ADD CONTROL") and for iterations that do not converge ("NO
// CONVERGENCE IN 10 ITERATIONS"). `safePoint` is called between steps of a long run.
Adjustment adjustNetwork(const ObservationFile& file, const Network& net,
                         const std::function<void()>& safePoint);

}  // namespace adjust
}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
