// PAJ: adjusts a traverse whose points already hold coordinates. The courses are derived from
// the coordinates and the traverse is adjusted at once, without a report.

#include <cmath>
#include <optional>
#include <vector>

#include "core/precision.hpp"
#include "traverse/closure.hpp"
#include "traverse/commands.hpp"
#include "traverse/traverse.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr int kMostPajValues = 200;

// Start point, traverse points in order, closing point. The traverse points must differ from
// one another and from the start and closing points: each of their slots takes a latitude and
// departure while the traverse is adjusted.
Traverse traverseOf(Session& s, const DataEntry& e) {
  if (e.count() < 1 || e.count() > kMostPajValues) throw InvalidData{};
  std::vector<int> points;
  for (int i = 1; i <= e.count(); ++i)
    points.push_back(e.point(i));
  Traverse t;
  t.start = points.front();
  t.closing = points.back();
  for (int i = 1; i + 1 < e.count(); ++i) {
    if (!t.acceptsEndPoint(points[i])) throw InvalidData{};
    t.courses.push_back(Course{points[i], 0});
  }
  for (int p : points)
    s.input(p);
  return t;
}

}  // namespace

void handlePaj(Session& s) {
  std::optional<Real> method;
  withDataEntry(s, FormatHelp::SeeDocumentation, [&](const DataEntry& e) {
    // An empty entry reads as an empty field would: method 0, least squares.
    method = e.count() >= 1 ? e.value(1) : Real{0};
  });
  if (!method) return;
  std::optional<Traverse> traverse;
  if (!readFollowingEntry(s, [&](const DataEntry& e) { traverse = traverseOf(s, e); })) return;

  Traverse& t = *traverse;
  // From the last traverse point back to the first, so that each difference is taken while
  // the earlier point still holds its coordinates.
  for (size_t i = t.courses.size(); i-- > 0;) {
    const int p = t.courses[i].endPoint;
    const int q = i == 0 ? t.start : t.courses[i - 1].endPoint;
    const Delta d = s.points.get(p) - s.points.get(q);
    s.points.set(p, Point{d.north, d.east});
    t.courses[i].length = static_cast<Real>(std::sqrt(d.east * d.east + d.north * d.north));
  }
  closeTraverse(s, t, *method, ClosureEntrance::AdjustAtOnce);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
