/*
 * Builds the starting state for the adjustment: which coordinates and elevations are fixed, which
 * are unknown and in what order, and an approximate value for each unknown. makeNetwork numbers
 * the unknowns in the order the observations first name them and fills a table of known positions
 * from fixed points, the store and weighted control. Locator works on that same table by reference
 * and adds the positions it can compute, and carryElevations does the like for heights. Set
 * orientations come last, because they need a position for both ends of every direction. A point
 * that cannot be located ends the work with a NetworkRefusal.
 */
#include "adjust/network.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "adjust/plane_geometry.hpp"
#include "core/errors.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

using adjust::azimuthBetween;

// Point numbers serve directly as table indexes, so a number must not be negative and must lie
// below the table's size.
std::size_t slot(int p) { return static_cast<std::size_t>(p); }

bool isHorizontal(ObservationKind k) {
  return k != ObservationKind::Elevation && k != ObservationKind::Levelling;
}

// The number of leading entries of o.points that are in use; loops over an observation's points
// must stop there. The default covers distance, azimuth, direction and levelling.
int pointsOf(const Observation& o) {
  switch (o.kind) {
    case ObservationKind::ControlNorth:
    case ObservationKind::ControlEast:
    case ObservationKind::Elevation:
      return 1;
    case ObservationKind::Angle:
      return 3;
    default:
      return 2;
  }
}

// A direction known at a located point toward a point to be located.
struct Ray {
  // The number of the known point, kept so that a measured distance from the same point can be
  // paired with this ray.
  int from = 0;
  Point origin;
  Azimuth azimuth;
};

// Where two rays meet ahead of both; none for rays nearly parallel or meeting behind one.
std::optional<Point> meeting(const Ray& a, const Ray& b) {
  const double an = a.azimuth.cos();
  const double ae = a.azimuth.sin();
  const double bn = b.azimuth.cos();
  const double be = b.azimuth.sin();
  // Solves a.origin + t * a = b.origin + u * b. The determinant is the sine of the angle between
  // the rays. From (0, 0) at 45 degrees and from north 0, east 100 at 315 degrees, det is -1 and t
  // and u are both 70.71, so the rays meet at (50, 50).
  const double det = an * be - ae * bn;
  if (std::fabs(det) < 1E-4) return std::nullopt;  // within 20 seconds of parallel
  const Delta d = b.origin - a.origin;
  const double t = (d.north * be - d.east * bn) / det;
  const double u = (d.north * ae - d.east * an) / det;
  // Two rays from the same origin give t = 0 and are rejected here too, so such a pair never
  // yields the known point itself.
  if (!(t > 0 && u > 0)) return std::nullopt;
  return polarStep(a.origin, t, a.azimuth);
}

// Locates the horizontal points the store does not hold, in passes: each pass locates what
// the points known so far allow (a distance with a direction from the same known point, or
// two directions from two known points). Returns the first point left unlocated, if any.
class Locator {
 public:
  Locator(const ObservationFile& file, std::vector<std::optional<Point>>& known)
      : file_(file), known_(known), touching_(known.size()) {
    // Lists for each point the indexes of the horizontal observations that name it, so that
    // locateOne need not scan the whole file for every point in every pass.
    for (std::size_t k = 0; k < file.observations.size(); ++k) {
      const Observation& o = file.observations[k];
      if (!isHorizontal(o.kind)) continue;
      for (int j = 0; j < pointsOf(o); ++j)
        touching_[slot(o.points[static_cast<std::size_t>(j)])].push_back(k);
    }
  }

  std::optional<int> locate(const std::vector<int>& wanted) {
    std::vector<int> left;
    for (int p : wanted) {
      if (!known_[slot(p)]) left.push_back(p);
    }
    // Each pass that locates nothing ends the search; each other locates one point at least.
    const std::size_t passes = left.size();
    for (std::size_t pass = 0; pass < passes && !left.empty(); ++pass) {
      // Orientations are worked out only at the start of a pass. A point located during the pass
      // helps the points after it at once through distances, azimuths and angles, but its
      // direction sets wait for the next pass.
      orientSets();
      std::vector<int> still;
      for (int p : left) {
        if (const auto at = locateOne(p)) {
          known_[slot(p)] = *at;
        } else {
          still.push_back(p);
        }
      }
      if (still.size() == left.size()) break;
      left = std::move(still);
    }
    // The points keep the order of `wanted` from pass to pass, so the one reported is the earliest
    // of those still without a position.
    if (left.empty()) return std::nullopt;
    return left.front();
  }

 private:
  // The orientation of each set whose station and one of whose targets are known.
  void orientSets() {
    orientation_.assign(file_.sets.size(), std::nullopt);
    for (const Observation& o : file_.observations) {
      if (o.kind != ObservationKind::Direction) continue;
      auto& orient = orientation_[static_cast<std::size_t>(o.set)];
      const auto& at = known_[slot(o.points[0])];
      const auto& to = known_[slot(o.points[1])];
      if (orient || !at || !to) continue;
      // The azimuth of the set's zero reading, not reduced to one turn. The first direction with
      // both ends known decides it, which is enough for locating; makeNetwork takes the mean
      // later.
      orient = azimuthBetween(*at, *to).rad - o.value;
    }
  }

  std::optional<Point> locateOne(int p) {
    std::vector<Ray> rays;
    std::vector<std::pair<int, double>> distances;
    for (std::size_t k : touching_[slot(p)]) {
      const Observation& o = file_.observations[k];
      const int a = o.points[0];
      const int b = o.points[1];
      // The far end as seen from p, for observations of two points; the angle case works out its
      // own reference.
      const int other = a == p ? b : a;
      switch (o.kind) {
        case ObservationKind::Distance:
          if (known_[slot(other)]) distances.emplace_back(other, o.value);
          break;
        case ObservationKind::Azimuth:
          if (!known_[slot(other)]) break;
          // The azimuth runs from a to b. When p is a, the ray must start at b and run backwards,
          // hence the half turn.
          rays.push_back(
              Ray{other, *known_[slot(other)], Azimuth{o.value + (a == p ? std::numbers::pi : 0)}});
          break;
        case ObservationKind::Angle: {
          const int c = o.points[2];
          // An angle helps only when its vertex is known; one measured at p itself gives no ray.
          if (a == p || !known_[slot(a)]) break;
          const int reference = b == p ? c : b;
          if (!known_[slot(reference)]) break;
          const Azimuth toReference = azimuthBetween(*known_[slot(a)], *known_[slot(reference)]);
          // The angle is the azimuth to c minus the azimuth to b. With a value of 90 degrees and b
          // known at azimuth 30, c lies at 120; with c known at 120, b lies at 30.
          const double turn = c == p ? o.value : -o.value;
          rays.push_back(Ray{a, *known_[slot(a)], toReference + Angle{turn}});
          break;
        }
        case ObservationKind::Direction: {
          const auto& orient = orientation_[static_cast<std::size_t>(o.set)];
          if (b != p || !orient || !known_[slot(a)]) break;
          rays.push_back(Ray{a, *known_[slot(a)], Azimuth{o.value + *orient}});
          break;
        }
        default:
          break;
      }
    }
    // A distance along a ray from the same point is tried before any intersection, and the first
    // match wins.
    for (const auto& [from, d] : distances) {
      for (const Ray& r : rays) {
        if (r.from == from) return polarStep(r.origin, d, r.azimuth);
      }
    }
    for (std::size_t i = 0; i < rays.size(); ++i) {
      for (std::size_t j = i + 1; j < rays.size(); ++j) {
        if (const auto at = meeting(rays[i], rays[j])) return at;
      }
    }
    return std::nullopt;
  }

  const ObservationFile& file_;
  std::vector<std::optional<Point>>& known_;
  std::vector<std::vector<std::size_t>> touching_;
  std::vector<std::optional<double>> orientation_;
};

// Approximate elevations carried from the elevations known along the levelled differences.
void carryElevations(const ObservationFile& file, std::vector<std::optional<double>>& height,
                     std::size_t unknowns) {
  // Each pass that continues has set at least one height, so as many passes as there are unknown
  // elevations suffice. Lines listed against the direction of carrying may need one pass per link.
  for (std::size_t pass = 0; pass < unknowns; ++pass) {
    bool carried = false;
    for (const Observation& o : file.observations) {
      if (o.kind != ObservationKind::Levelling) continue;
      auto& from = height[slot(o.points[0])];
      auto& to = height[slot(o.points[1])];
      // Works from either end: with a difference of 2.5, a start at 100 gives 102.5 at the end,
      // and an end at 102.5 gives 100 at the start.
      if (from && !to)
        to = *from + o.value;
      else if (to && !from)
        from = *to - o.value;
      else
        continue;
      carried = true;
    }
    if (!carried) return;
  }
}

}  // namespace

Network makeNetwork(const ObservationFile& file, const PointStore& store) {
  // Point numbers index the tables, as far as the store's highest point.
  const auto slots = static_cast<std::size_t>(store.highest()) + 1;
  Network net;
  net.fixedAt.assign(slots, std::nullopt);
  net.fixedHeight.assign(slots, std::nullopt);
  net.horizontalIndex.assign(slots, -1);
  net.levelIndex.assign(slots, -1);
  std::vector<bool> named(slots, false);
  std::vector<bool> fixed(slots, false);
  std::vector<bool> fromControl(slots, false);

  for (const FixedPoint& f : file.fixedPoints) {
    if (f.at) {
      net.fixedAt[slot(f.number)] = *f.at;
    } else {
      // A fixed point given without coordinates takes them from the store, so it must exist there.
      if (store.isEmpty(f.number)) throw UndefinedPoint{f.number};
      net.fixedAt[slot(f.number)] = store.get(f.number);
    }
    named[slot(f.number)] = fixed[slot(f.number)] = true;
  }
  for (const FixedElevation& f : file.fixedElevations) {
    net.fixedHeight[slot(f.number)] = f.elevation;
    named[slot(f.number)] = fixed[slot(f.number)] = true;
  }

  std::vector<std::optional<Point>> known = net.fixedAt;
  std::vector<std::optional<double>> height = net.fixedHeight;
  for (const Observation& o : file.observations) {
    for (int j = 0; j < pointsOf(o); ++j) {
      const int p = o.points[static_cast<std::size_t>(j)];
      named[slot(p)] = true;
      if (isHorizontal(o.kind)) {
        // Fixed or already numbered points are passed over, so each unknown point gets one index,
        // equal to its place in net.points. Elevations are numbered separately below, and a point
        // may have both.
        if (net.fixedAt[slot(p)] || net.horizontalIndex[slot(p)] >= 0) continue;
        net.horizontalIndex[slot(p)] = static_cast<int>(net.points.size());
        net.points.push_back(p);
        if (!store.isEmpty(p)) known[slot(p)] = store.get(p);
      } else {
        if (net.fixedHeight[slot(p)] || net.levelIndex[slot(p)] >= 0) continue;
        net.levelIndex[slot(p)] = static_cast<int>(net.levelled.size());
        net.levelled.push_back(p);
      }
    }
    // Weighted control: the control itself is the start of a point the store does not hold.
    auto& start = known[slot(o.points[0])];
    // A stored position takes precedence as the start. The east is a placeholder until the point's
    // ControlEast arrives, which is used only if this north came before it.
    if (o.kind == ObservationKind::ControlNorth && !start) {
      start = Point{o.value, 0};
      fromControl[slot(o.points[0])] = true;
    }
    if (o.kind == ObservationKind::ControlEast && fromControl[slot(o.points[0])])
      start->east = o.value;
    if (o.kind == ObservationKind::Elevation && !height[slot(o.points[0])])
      height[slot(o.points[0])] = o.value;
  }
  net.sets = static_cast<int>(file.sets.size());
  for (std::size_t p = 0; p < slots; ++p) {
    net.pointCount += named[p] ? 1 : 0;
    net.fixedCount += fixed[p] ? 1 : 0;
  }

  Locator locator(file, known);
  // Must come before the approximate values are filled: past this check every horizontal point has
  // a position, which the dereferences of `known` below rely on.
  if (const auto lost = locator.locate(net.points))
    throw NetworkRefusal{"POINT " + std::to_string(*lost) +
                         " CANNOT BE LOCATED FROM THE OBSERVATIONS"};
  carryElevations(file, height, net.levelled.size());

  net.approximate.assign(static_cast<std::size_t>(net.unknownCount()), 0);
  for (int p : net.points) {
    const auto k = static_cast<std::size_t>(net.northUnknown(p));
    net.approximate[k] = known[slot(p)]->north;
    net.approximate[k + 1] = known[slot(p)]->east;
  }
  // Each set's orientation: the mean of its directions' differences from the approximate
  // azimuths, each taken within half a turn of the first.
  std::vector<double> first(file.sets.size());
  std::vector<double> sum(file.sets.size(), 0);
  std::vector<int> count(file.sets.size(), 0);
  for (const Observation& o : file.observations) {
    if (o.kind != ObservationKind::Direction) continue;
    const auto s = static_cast<std::size_t>(o.set);
    const double diff =
        azimuthBetween(*known[slot(o.points[0])], *known[slot(o.points[1])]).rad - o.value;
    if (count[s] == 0) first[s] = diff;
    // Keeps differences on either side of a full turn together: 359 and 1 degrees are summed as
    // 359 and 361, with mean 360, where a plain mean would give 180.
    sum[s] += first[s] + RemainderOfTurns(Angle{diff - first[s]}).rad;
    ++count[s];
  }
  for (int s = 0; s < net.sets; ++s) {
    const auto k = static_cast<std::size_t>(s);
    net.approximate[static_cast<std::size_t>(net.setUnknown(s))] = sum[k] / count[k];
  }
  // A height that no levelling line reaches starts at 0. Elevation observations are linear in the
  // heights, so the start does not affect the partial derivatives.
  for (int p : net.levelled)
    net.approximate[static_cast<std::size_t>(net.levelUnknown(p))] = height[slot(p)].value_or(0);
  return net;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
