#include "loop/plot_figure.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/circle_geometry.hpp"
#include "core/point_store.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The angle of `to` seen from `centre`: 0 to the east, pi/2 to the north, 0 up to 2 pi.
double angleFrom(Point centre, Point to) {
  double a = kPi / 2 - AzimuthFromDeltas(to - centre).rad;
  if (a < 0) a += kTwoPi;
  return a;
}

}  // namespace

ArcSweep shortArcSweep(Point centre, Point from, Point to) {
  double a1 = angleFrom(centre, from);
  double a2 = angleFrom(centre, to);
  if (std::fabs(a1 - a2) > kPi) {
    if (a1 < a2) {
      a1 += kTwoPi;
    } else {
      a2 += kTwoPi;
    }
  }
  ArcSweep sweep{std::min(a1, a2), std::max(a1, a2)};
  if (sweep.start > kTwoPi) sweep.start -= kTwoPi;
  if (sweep.end > kTwoPi) sweep.end -= kTwoPi;
  return sweep;
}

double plotArcRadius(Point centre, Point from, Point to) {
  const ArcRadii radii = RadiiOf(centre, from, to);
  return radii.differ() ? radii.mean() : radii.first;
}

PlotFigure plotFigure(const PointStore& points, const PlotList& list, int count) {
  // The pen: up at the start of a run (after a 0 or an arc), left out after an empty point,
  // down on `last` otherwise.
  enum class Pen { Up, LeftOut, Down };
  PlotFigure figure;
  Pen pen = Pen::Up;
  int last = 0;
  for (int i = 1; i <= count; ++i) {
    const int entry = list.entries[i];
    const int p = std::abs(entry);
    if (entry == 0 || points.isEmpty(p)) {
      pen = entry == 0 ? Pen::Up : Pen::LeftOut;
      continue;
    }
    if (entry > 0 || pen == Pen::Up) {
      // A point, or an arc centre that starts a run and is drawn as a point.
      if (pen == Pen::Down) figure.lines.push_back({last, p});
      last = p;
      pen = Pen::Down;
      continue;
    }
    if (pen == Pen::Down && i < count && list.entries[i + 1] > 0 &&
        !points.isEmpty(list.entries[i + 1])) {
      figure.arcs.push_back({p, last, list.entries[i + 1]});
    }
    pen = Pen::Up;
  }
  return figure;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
