#include "adjust/least_squares.hpp"

#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <algorithm>
#include <array>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <cstddef>
#include <set>
#include <utility>
#include <vector>

#include "adjust/plane_geometry.hpp"
#include "adjust/selected_inverse.hpp"
#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {
namespace adjust {

namespace {

using SparseMatrix = Eigen::SparseMatrix<double>;
using Factor = Eigen::SimplicialLDLT<SparseMatrix, Eigen::Lower, Eigen::AMDOrdering<int>>;

// A pivot of the scaled normal equations (unit diagonal) this small leaves an unknown
// without a determination of its own: a datum defect, or geometry that fixes nothing.
constexpr double kSmallestPivot = 1E-11;
// A residual variance this small against the observation's own: no other observation checks it.
constexpr double kUncheckedShare = 1E-9;

const char* const kNotDetermined = "NETWORK NOT DETERMINED: ADD CONTROL";
const char* const kNoConvergence = "NO CONVERGENCE IN 10 ITERATIONS";

// One observation linearized at the current values: its computed value and its partial
// derivatives by the unknowns it depends on (at most six: an angle's three points).
struct Row {
  int terms = 0;
  std::array<int, 6> unknown{};
  std::array<double, 6> partial{};
  double computed = 0;

  void add(int u, double d) {
    if (u < 0) return;  // a fixed coordinate
    for (int k = 0; k < terms; ++k) {
      if (unknown[static_cast<std::size_t>(k)] == u) {
        partial[static_cast<std::size_t>(k)] += d;
        return;
      }
    }
    unknown[static_cast<std::size_t>(terms)] = u;
    partial[static_cast<std::size_t>(terms)] = d;
    ++terms;
  }
};

bool isAngular(ObservationKind k) {
  return k == ObservationKind::Angle || k == ObservationKind::Azimuth ||
         k == ObservationKind::Direction;
}

// The values of the unknowns, read as points and elevations.
class State {
 public:
  State(const Network& net, const Eigen::VectorXd& x) : net_(net), x_(x) {}

  Point at(int p) const {
    const auto& fixed = net_.fixedAt[static_cast<std::size_t>(p)];
    if (fixed) return *fixed;
    const int u = net_.northUnknown(p);
    return Point{x_[u], x_[u + 1]};
  }
  // The unknown of p's north (its east follows), or -1 for a fixed point.
  int north(int p) const {
    return net_.fixedAt[static_cast<std::size_t>(p)] ? -1 : net_.northUnknown(p);
  }
  // The unknown of p's east, or -1 for a fixed point.
  int east(int p) const {
    const int u = north(p);
    return u < 0 ? -1 : u + 1;
  }
  double height(int p) const {
    const auto& fixed = net_.fixedHeight[static_cast<std::size_t>(p)];
    return fixed ? *fixed : x_[level(p)];
  }
  int level(int p) const {
    return net_.fixedHeight[static_cast<std::size_t>(p)] ? -1 : net_.levelUnknown(p);
  }
  double orientation(int set) const { return x_[net_.setUnknown(set)]; }
  int setUnknown(int set) const { return net_.setUnknown(set); }

 private:
  const Network& net_;
  const Eigen::VectorXd& x_;
};

// The azimuth from a to b and its partials into `row`, times `sign`.
double addAzimuth(Row& row, const State& s, int a, int b, double sign) {
  const Point pa = s.at(a);
  const Point pb = s.at(b);
  const Delta d = pb - pa;
  const double s2 = checked(1 / (d.north * d.north + d.east * d.east));
  row.add(s.north(a), sign * d.east * s2);
  row.add(s.east(a), -sign * d.north * s2);
  row.add(s.north(b), -sign * d.east * s2);
  row.add(s.east(b), sign * d.north * s2);
  return azimuthBetween(pa, pb).rad;
}

Row linearize(const Observation& o, const State& s) {
  Row row;
  const int a = o.points[0];
  const int b = o.points[1];
  switch (o.kind) {
    case ObservationKind::ControlNorth:
      row.add(s.north(a), 1);
      row.computed = s.at(a).north;
      break;
    case ObservationKind::ControlEast:
      row.add(s.east(a), 1);
      row.computed = s.at(a).east;
      break;
    case ObservationKind::Elevation:
      row.add(s.level(a), 1);
      row.computed = s.height(a);
      break;
    case ObservationKind::Levelling:
      row.add(s.level(a), -1);
      row.add(s.level(b), 1);
      row.computed = s.height(b) - s.height(a);
      break;
    case ObservationKind::Distance: {
      const Delta d = s.at(b) - s.at(a);
      const double length = std::hypot(d.north, d.east);
      if (!(length > 0)) throw ArithmeticFault{};
      row.add(s.north(a), -d.north / length);
      row.add(s.east(a), -d.east / length);
      row.add(s.north(b), d.north / length);
      row.add(s.east(b), d.east / length);
      row.computed = length;
      break;
    }
    case ObservationKind::Azimuth:
      row.computed = addAzimuth(row, s, a, b, 1);
      break;
    case ObservationKind::Angle: {
      const double fore = addAzimuth(row, s, a, o.points[2], 1);
      const double back = addAzimuth(row, s, a, b, -1);
      row.computed = fore - back;
      break;
    }
    case ObservationKind::Direction:
      row.computed = addAzimuth(row, s, a, b, 1) - s.orientation(o.set);
      row.add(s.setUnknown(o.set), -1);
      break;
  }
  return row;
}

// Observed minus computed, angles the short way round.
double misclosure(const Observation& o, const Row& row) {
  const double l = o.value - row.computed;
  return isAngular(o.kind) ? RemainderOfTurns(Angle{l}).rad : l;
}

// The normal equations scaled to a unit diagonal (better conditioned, and a pivot then
// measures what is left of an unknown's determination), factored. Every linearization of a
// network has the same pattern, so its fill-reducing order and symbolic factor are worked out
// once, at the first.
class NormalEquations {
 public:
  explicit NormalEquations(int n) : n_(n), scale_(n) {}

  void factor(const std::vector<Row>& rows, const std::vector<double>& weights) {
    const int n = n_;
    Eigen::VectorXd diagonal = Eigen::VectorXd::Zero(n);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      for (int k = 0; k < rows[i].terms; ++k) {
        const double c = rows[i].partial[static_cast<std::size_t>(k)];
        diagonal[rows[i].unknown[static_cast<std::size_t>(k)]] += weights[i] * c * c;
      }
    }
    for (int u = 0; u < n; ++u) {
      if (!(diagonal[u] > 0) || !std::isfinite(diagonal[u])) throw NetworkRefusal{kNotDetermined};
      scale_[u] = 1 / std::sqrt(diagonal[u]);
    }
    std::vector<Eigen::Triplet<double>> entries;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      for (int j = 0; j < r.terms; ++j) {
        const int uj = r.unknown[static_cast<std::size_t>(j)];
        const double cj = r.partial[static_cast<std::size_t>(j)] * scale_[uj];
        for (int k = 0; k < r.terms; ++k) {
          const int uk = r.unknown[static_cast<std::size_t>(k)];
          if (uk < uj) continue;  // the lower triangle: row uk >= column uj
          const double ck = r.partial[static_cast<std::size_t>(k)] * scale_[uk];
          entries.emplace_back(uk, uj, weights[i] * cj * ck);
        }
      }
    }
    SparseMatrix normal(n, n);
    normal.setFromTriplets(entries.begin(), entries.end());
    if (!analyzed_) {
      factor_.analyzePattern(normal);
      analyzed_ = true;
    }
    factor_.factorize(normal);
    if (factor_.info() != Eigen::Success) throw NetworkRefusal{kNotDetermined};
    const Eigen::VectorXd d = factor_.vectorD();
    for (int u = 0; u < n; ++u) {
      if (!(d[u] > kSmallestPivot)) throw NetworkRefusal{kNotDetermined};
    }
  }

  // The corrections for the right-hand side A^T W l.
  Eigen::VectorXd solve(const Eigen::VectorXd& rhs) const {
    const Eigen::VectorXd y = factor_.solve(scale_.cwiseProduct(rhs));
    return scale_.cwiseProduct(y);
  }

  const Factor& factor() const { return factor_; }
  const Eigen::VectorXd& scale() const { return scale_; }

 private:
  int n_;
  Eigen::VectorXd scale_;
  Factor factor_;
  bool analyzed_ = false;
};

// The cofactors of the unknowns (the inverse of the unscaled normal equations) at the entries
// of the factor's pattern.
class Cofactors {
 public:
  Cofactors(const NormalEquations& normal, const std::function<void()>& safePoint)
      : inverse_(normal.factor().matrixL().nestedExpression(), normal.factor().vectorD(),
                 safePoint),
        order_(normal.factor().permutationP().indices()),
        scale_(normal.scale()) {}

  double at(int u, int v) const {
    return scale_[u] * scale_[v] * inverse_.at(order_[u], order_[v]);
  }

 private:
  SelectedInverse inverse_;
  Eigen::VectorXi order_;  // the place of each unknown in the factor's order
  Eigen::VectorXd scale_;
};

// The semi-axes and the major axis's azimuth of the standard ellipse of a 2 x 2 covariance
// (north, east), scaled to 95 %.
Ellipse ellipseOf(double nn, double ee, double ne) {
  const double mean = (nn + ee) / 2;
  const double half = std::hypot((nn - ee) / 2, ne);
  double azimuth = std::atan2(2 * ne, nn - ee) / 2;
  if (azimuth < 0) azimuth += std::numbers::pi;
  return Ellipse{kEllipse95 * std::sqrt(mean + half),
                 kEllipse95 * std::sqrt(std::max(mean - half, 0.0)), Azimuth{azimuth}};
}

struct Linearized {
  std::vector<Row> rows;
  Eigen::VectorXd rhs;  // A^T W l
};

Linearized linearizeAll(const ObservationFile& file, const Network& net, const Eigen::VectorXd& x,
                        const std::vector<double>& weights) {
  const State state(net, x);
  Linearized lin;
  lin.rows.reserve(file.observations.size());
  lin.rhs = Eigen::VectorXd::Zero(net.unknownCount());
  for (std::size_t i = 0; i < file.observations.size(); ++i) {
    const Observation& o = file.observations[i];
    lin.rows.push_back(linearize(o, state));
    const Row& r = lin.rows.back();
    const double l = checked(misclosure(o, r));
    for (int k = 0; k < r.terms; ++k)
      lin.rhs[r.unknown[static_cast<std::size_t>(k)]] +=
          weights[i] * r.partial[static_cast<std::size_t>(k)] * l;
  }
  return lin;
}

// The relative precision of every pair of points joined by a horizontal observation, at least
// one of them adjusted, in the order the file first joins them.
std::vector<RelativePrecision> relativePrecisions(const ObservationFile& file, const Network& net,
                                                  const Eigen::VectorXd& x, const Cofactors& q,
                                                  double variance) {
  const State state(net, x);
  std::set<std::pair<int, int>> seen;
  std::vector<RelativePrecision> pairs;
  const auto join = [&](int a, int b) {
    if (state.north(a) < 0 && state.north(b) < 0) return;
    if (!seen.insert(std::minmax(a, b)).second) return;
    // The covariance of the coordinate differences b - a.
    std::array<double, 3> c{};  // nn, ee, ne
    const std::array<std::pair<int, double>, 2> ends = {std::pair{a, -1.0}, std::pair{b, 1.0}};
    for (const auto& [p, sp] : ends) {
      for (const auto& [r, sr] : ends) {
        const int up = state.north(p);
        const int ur = state.north(r);
        if (up < 0 || ur < 0) continue;
        c[0] += sp * sr * q.at(up, ur);
        c[1] += sp * sr * q.at(up + 1, ur + 1);
        c[2] += sp * sr * q.at(up, ur + 1);
      }
    }
    const Ellipse e = ellipseOf(variance * c[0], variance * c[1], variance * c[2]);
    RelativePrecision rp;
    rp.from = a;
    rp.to = b;
    rp.distance = Distance(state.at(a), state.at(b));
    rp.major = e.major;
    rp.allowed = kAllowedConstant + kAllowedPpm * 1E-6 * rp.distance;
    rp.passed = rp.major <= rp.allowed;
    pairs.push_back(rp);
  };
  for (const Observation& o : file.observations) {
    switch (o.kind) {
      case ObservationKind::Angle:
        join(o.points[0], o.points[1]);
        join(o.points[0], o.points[2]);
        break;
      case ObservationKind::Distance:
      case ObservationKind::Azimuth:
      case ObservationKind::Direction:
        join(o.points[0], o.points[1]);
        break;
      default:
        break;
    }
  }
  return pairs;
}

}  // namespace

Adjustment adjustNetwork(const ObservationFile& file, const Network& net,
                         const std::function<void()>& safePoint) {
  const int n = net.unknownCount();
  Adjustment adj;
  adj.observations = static_cast<int>(file.observations.size());
  adj.unknowns = n;
  adj.redundancy = adj.observations - n;
  if (adj.redundancy < 0) throw NetworkRefusal{kNotDetermined};

  std::vector<double> weights;
  weights.reserve(file.observations.size());
  for (const Observation& o : file.observations)
    weights.push_back(1 / (o.sd * o.sd));

  Eigen::VectorXd x = Eigen::Map<const Eigen::VectorXd>(net.approximate.data(), n);
  // The unknowns whose corrections decide convergence: coordinates and elevations.
  std::vector<bool> measured(static_cast<std::size_t>(n), true);
  for (int s = 0; s < net.sets; ++s)
    measured[static_cast<std::size_t>(net.setUnknown(s))] = false;

  NormalEquations normal(n);
  bool converged = n == 0;
  while (!converged && adj.iterations < kMostIterations) {
    safePoint();
    const Linearized lin = linearizeAll(file, net, x, weights);
    normal.factor(lin.rows, weights);
    const Eigen::VectorXd dx = normal.solve(lin.rhs);
    ++adj.iterations;
    double largest = 0;
    for (int u = 0; u < n; ++u) {
      if (!std::isfinite(dx[u])) throw NetworkRefusal{kNotDetermined};
      if (measured[static_cast<std::size_t>(u)]) largest = std::max(largest, std::fabs(dx[u]));
    }
    x += dx;
    converged = largest < kConvergence;
  }
  if (!converged) throw NetworkRefusal{kNoConvergence};

  // The residuals and cofactors at the adjusted values.
  safePoint();
  const Linearized lin = linearizeAll(file, net, x, weights);
  double weightedSquares = 0;
  adj.residuals.resize(file.observations.size());
  for (std::size_t i = 0; i < file.observations.size(); ++i) {
    adj.residuals[i].v = -misclosure(file.observations[i], lin.rows[i]);
    weightedSquares += weights[i] * adj.residuals[i].v * adj.residuals[i].v;
  }
  if (adj.redundancy > 0) {
    adj.referenceVariance = checked(weightedSquares / adj.redundancy);
    const boost::math::chi_squared_distribution<double> chi(adj.redundancy);
    ChiSquareTest t;
    t.lower = boost::math::quantile(chi, 0.025);
    t.upper = boost::math::quantile(chi, 0.975);
    t.value = weightedSquares;
    t.passed = t.lower < t.value && t.value < t.upper;
    adj.test = t;
  }
  const double variance = adj.referenceVariance;

  std::optional<Cofactors> q;
  if (n > 0) {
    normal.factor(lin.rows, weights);
    q.emplace(normal, safePoint);
  }
  const auto cofactor = [&](int u, int v) { return q->at(u, v); };

  const State state(net, x);
  for (int p : net.points) {
    const int u = net.northUnknown(p);
    const double nn = variance * cofactor(u, u);
    const double ee = variance * cofactor(u + 1, u + 1);
    const double ne = variance * cofactor(u, u + 1);
    adj.points.push_back(
        AdjustedPoint{p, state.at(p), std::sqrt(nn), std::sqrt(ee), ellipseOf(nn, ee, ne)});
  }
  for (int p : net.levelled) {
    const int u = net.levelUnknown(p);
    adj.elevations.push_back(
        AdjustedElevation{p, state.height(p), std::sqrt(variance * cofactor(u, u))});
  }
  for (std::size_t i = 0; i < file.observations.size(); ++i) {
    const Row& r = lin.rows[i];
    const double own = 1 / weights[i];
    double explained = 0;
    for (int j = 0; j < r.terms; ++j) {
      for (int k = 0; k < r.terms; ++k) {
        explained += r.partial[static_cast<std::size_t>(j)] *
                     r.partial[static_cast<std::size_t>(k)] *
                     cofactor(r.unknown[static_cast<std::size_t>(j)],
                              r.unknown[static_cast<std::size_t>(k)]);
      }
    }
    const double left = own - explained;
    if (left > kUncheckedShare * own)
      adj.residuals[i].standardized = adj.residuals[i].v / std::sqrt(left);
  }
  if (q) adj.pairs = relativePrecisions(file, net, x, *q, variance);
  return adj;
}

}  // namespace adjust
}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
