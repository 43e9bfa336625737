#include "cogo/resection.hpp"

#include <Eigen/Dense>
#include <cmath>
#include <limits>
#include <optional>

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The least-squares iterations stop when the station moves less than this and the orientation
// turns less than this; far below the printed thousandth and tenth of a second, far above the
// rounding of coordinates of a million feet.
constexpr double kStationSettled = 1E-7;       // feet
constexpr double kOrientationSettled = 1E-11;  // radians
constexpr int kMostIterations = 50;

// A reading that differs from the adjusted direction by more than a quarter turn belongs to a
// ray pointing away from its point: no station fits it.
constexpr double kRayReversed = kPi / 2;

// Three points closer to one line than this part of their spread have no circle through them.
constexpr double kOnOneLine = 1E-12;

double cross(Delta u, Delta v) { return u.north * v.east - u.east * v.north; }
double dot(Delta u, Delta v) { return u.north * v.north + u.east * v.east; }
double length(Delta u) { return std::hypot(u.north, u.east); }

// How far `station` lies from the circle through the three points, as a part of the circle's
// radius; infinity when the points lie on one line.
double offTheirCircle(Point station, Point a, Point b, Point c) {
  const Delta ab = b - a;
  const Delta ac = c - a;
  const double twiceArea = 2 * cross(ab, ac);
  if (std::fabs(twiceArea) <= kOnOneLine * 2 * length(ab) * length(ac)) {
    return std::numeric_limits<double>::infinity();
  }
  const double ab2 = dot(ab, ab);
  const double ac2 = dot(ac, ac);
  const Delta toCentre{(ab2 * ac.east - ac2 * ab.east) / twiceArea,
                       (ac2 * ab.north - ab2 * ac.north) / twiceArea};
  const double radius = length(toCentre);
  const Point centre{a.north + toCentre.north, a.east + toCentre.east};
  return std::fabs(Distance(station, centre) - radius) / radius;
}

// The station of three sightings, from the two circles on which the first and middle point,
// and the middle and last point, are seen under the angles read: they meet at the middle point
// and at the station. In coordinates from the middle point, each circle is
// w |S|^2 = L . S; the station is the point where both hold other than S = 0.
enum class ThreeKind { Found, SameCircle, Undetermined };
struct ThreeResult {
  ThreeKind kind = ThreeKind::Undetermined;
  Point station;
};

ThreeResult stationOfThree(const Sighting& first, const Sighting& middle, const Sighting& last) {
  const Delta a = first.target - middle.target;
  const Delta c = last.target - middle.target;
  // The angles from the ray to one point to the ray to the next, clockwise as read.
  const double t1 = (middle.reading - first.reading).rad;
  const double t2 = (last.reading - middle.reading).rad;
  const double w1 = std::sin(t1);
  const double w2 = std::sin(t2);
  const Delta l1{std::cos(t1) * a.east + w1 * a.north, -std::cos(t1) * a.north + w1 * a.east};
  const Delta l2{-std::cos(t2) * c.east + w2 * c.north, std::cos(t2) * c.north + w2 * c.east};
  // The station is square to g = w2 L1 - w1 L2, which vanishes when both circles are one.
  const Delta g{w2 * l1.north - w1 * l2.north, w2 * l1.east - w1 * l2.east};
  const double g2 = dot(g, g);
  if (w1 == 0 && w2 == 0) return {};
  if (g2 == 0) return ThreeResult{ThreeKind::SameCircle, {}};
  const Delta along{-g.east, g.north};
  const bool useFirst = std::fabs(w1) >= std::fabs(w2);
  const double t = (useFirst ? dot(l1, along) / w1 : dot(l2, along) / w2) / g2;
  const Point station{middle.target.north + t * along.north, middle.target.east + t * along.east};
  if (!std::isfinite(station.north) || !std::isfinite(station.east)) return {};
  return ThreeResult{ThreeKind::Found, station};
}

// The orientation (azimuth of the circle's zero) that the station gives each sighting, averaged
// over the directions; nullopt when the station stands on a point or a ray points away.
std::optional<Azimuth> orientationAt(Point station, std::span<const Sighting> sightings) {
  double sinSum = 0;
  double cosSum = 0;
  for (const Sighting& s : sightings) {
    if (Distance(station, s.target) == 0) return std::nullopt;
    const double z = (AzimuthFromDeltas(s.target - station) - Azimuth{s.reading.rad}).rad;
    sinSum += std::sin(z);
    cosSum += std::cos(z);
  }
  const Azimuth mean{std::atan2(sinSum, cosSum)};
  for (const Sighting& s : sightings) {
    const Angle z = AzimuthFromDeltas(s.target - station) - Azimuth{s.reading.rad};
    if (std::fabs(RemainderOfTurns(z - mean.asAngle()).rad) > kRayReversed) return std::nullopt;
  }
  return mean;
}

bool samePlace(Point a, Point b) { return a.north == b.north && a.east == b.east; }

// The residual of each sighting at the station and orientation: adjusted minus read.
std::vector<Angle> residualsAt(Point station, Azimuth orientation,
                               std::span<const Sighting> sightings) {
  std::vector<Angle> v;
  for (const Sighting& s : sightings) {
    const Angle adjusted = AzimuthFromDeltas(s.target - station) - orientation;
    v.push_back(RemainderOfTurns(adjusted - s.reading));
  }
  return v;
}

// The exact solution of three sightings at three places.
std::variant<Resection, ResectionFailure> resectThree(std::span<const Sighting> s) {
  const ThreeResult three = stationOfThree(s[0], s[1], s[2]);
  if (three.kind == ThreeKind::SameCircle) return ResectionFailure::DangerCircle;
  if (three.kind == ThreeKind::Undetermined) return ResectionFailure::NoSolution;
  if (offTheirCircle(three.station, s[0].target, s[1].target, s[2].target) <= kDangerCircleBand) {
    return ResectionFailure::DangerCircle;
  }
  const std::optional<Azimuth> orientation = orientationAt(three.station, s);
  if (!orientation) return ResectionFailure::NoSolution;
  return Resection{three.station, *orientation, std::vector<Angle>(s.size()), Angle{}};
}

// A first station for the least-squares solution: the exact station of the three sightings
// that stands farthest off their circle. DangerCircle when every three stand on theirs.
struct Start {
  Point station;
  Azimuth orientation;
};

std::variant<Start, ResectionFailure> startOfMany(std::span<const Sighting> s) {
  const std::size_t n = s.size();
  std::optional<Start> best;
  double bestOff = 0;
  bool undetermined = false;
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = i + 1; j < n; ++j) {
      if (samePlace(s[i].target, s[j].target)) continue;
      for (std::size_t k = j + 1; k < n; ++k) {
        if (samePlace(s[i].target, s[k].target) || samePlace(s[j].target, s[k].target)) continue;
        const ThreeResult three = stationOfThree(s[i], s[j], s[k]);
        if (three.kind == ThreeKind::SameCircle) continue;
        const double off =
            three.kind == ThreeKind::Found
                ? offTheirCircle(three.station, s[i].target, s[j].target, s[k].target)
                : 0;
        if (off <= kDangerCircleBand || off <= bestOff) {
          undetermined = undetermined || three.kind == ThreeKind::Undetermined;
          continue;
        }
        const Sighting triple[] = {s[i], s[j], s[k]};
        const std::optional<Azimuth> z = orientationAt(three.station, triple);
        if (!z) {
          undetermined = true;
          continue;
        }
        best = Start{three.station, *z};
        bestOff = off;
      }
    }
  }
  if (best) return *best;
  return undetermined ? ResectionFailure::NoSolution : ResectionFailure::DangerCircle;
}

// Gauss-Newton on the station and the orientation: each reading is the azimuth to its point
// less the orientation.
std::variant<Resection, ResectionFailure> resectMany(std::span<const Sighting> s) {
  const auto start = startOfMany(s);
  if (const auto* failure = std::get_if<ResectionFailure>(&start)) return *failure;
  Point station = std::get<Start>(start).station;
  Azimuth orientation = std::get<Start>(start).orientation;
  const auto n = static_cast<Eigen::Index>(s.size());
  Eigen::MatrixX3d design(n, 3);
  Eigen::VectorXd misclosure(n);
  bool settled = false;
  for (int iteration = 0; iteration < kMostIterations && !settled; ++iteration) {
    for (Eigen::Index i = 0; i < n; ++i) {
      const Sighting& sighting = s[static_cast<std::size_t>(i)];
      const Delta d = sighting.target - station;
      const double d2 = dot(d, d);
      if (d2 == 0) return ResectionFailure::NoSolution;
      design.row(i) << d.east / d2, -d.north / d2, -1;
      const Angle adjusted = AzimuthFromDeltas(d) - orientation;
      misclosure(i) = RemainderOfTurns(sighting.reading - adjusted).rad;
    }
    Eigen::ColPivHouseholderQR<Eigen::MatrixX3d> qr(design);
    if (qr.rank() < 3) return ResectionFailure::NoSolution;
    const Eigen::Vector3d step = qr.solve(misclosure);
    station = Point{station.north + step(0), station.east + step(1)};
    orientation = orientation + Angle{step(2)};
    if (!std::isfinite(station.north) || !std::isfinite(station.east)) {
      return ResectionFailure::NoSolution;
    }
    settled = std::fabs(step(0)) < kStationSettled && std::fabs(step(1)) < kStationSettled &&
              std::fabs(step(2)) < kOrientationSettled;
  }
  if (!settled) return ResectionFailure::NoSolution;
  Resection r{station, orientation, residualsAt(station, orientation, s), Angle{}};
  double squares = 0;
  for (const Angle v : r.residuals) {
    if (std::fabs(v.rad) > kRayReversed) return ResectionFailure::NoSolution;
    squares += v.rad * v.rad;
  }
  r.standardError = Angle{std::sqrt(squares / static_cast<double>(s.size() - 3))};
  return r;
}

int placesAmong(std::span<const Sighting> s) {
  int places = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    bool seen = false;
    for (std::size_t j = 0; j < i && !seen; ++j)
      seen = samePlace(s[i].target, s[j].target);
    if (!seen) ++places;
  }
  return places;
}

}  // namespace

std::variant<Resection, ResectionFailure> resect(std::span<const Sighting> sightings) {
  if (sightings.size() < 3 || placesAmong(sightings) < 3) return ResectionFailure::TooFewPlaces;
  if (sightings.size() == 3) return resectThree(sightings);
  return resectMany(sightings);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
