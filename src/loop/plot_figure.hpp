#pragma once

// The figure of the plot list in survey coordinates, for drawings outside the screen: the
// lines and arcs that the screen plot draws, by the same list rules.

#include <vector>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
class PointStore;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

struct PlotList;

// The arc the plot draws around `centre` from the direction of `from` to that of `to`: the
// short way (at most half a circle), counter-clockwise from `start` to `end` (radians from
// east, 0 to 2 pi; a start above the end runs through east).
struct ArcSweep {
  double start = 0;
  double end = 0;
};
ArcSweep shortArcSweep(Point centre, Point from, Point to);

// The radius an arc of the plot is drawn with: the distance of `from` from the centre, or,
// when the distances of its two points differ (PLOT asked and the surveyor went on), their
// mean, as ARE takes it.
double plotArcRadius(Point centre, Point from, Point to);

struct PlotFigureLine {
  int from = 0;
  int to = 0;
};
// An arc around point `centre` with the radius plotArcRadius gives, swept as shortArcSweep.
struct PlotFigureArc {
  int centre = 0;
  int from = 0;
  int to = 0;
};
struct PlotFigure {
  std::vector<PlotFigureLine> lines;
  std::vector<PlotFigureArc> arcs;
};

// The lines and arcs of entries 1 to `count` of `list`. An entry naming an empty point is left
// out with every line and arc that needs it; the run goes on from the next point.
PlotFigure plotFigure(const PointStore& points, const PlotList& list, int count);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
