#pragma once

// The screen plot: PLOT collects point numbers into the plot list and leaves the drawing to the
// command loop, which draws the list before its next prompt.

#include "core/precision.hpp"
#include "platform/canvas.hpp"

namespace korvelin {
class PointStore;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;
struct PlotList;

// Draws entries 1 to `count` of `list` on `canvas`: the figure scaled to fill the screen and
// centred, north up; runs of lines from point to point, arcs around negative entries.
void renderPlot(const PointStore& points, const PlotList& list, int count, Canvas& canvas);

// Draws entries 1 to the pending plot count of the plot list, saves the picture as PLOT.PNG
// in the current folder and, on a terminal, shows it until a key is pressed.
void drawPlot(Session& s);

// The drawing PLOT leaves for the loop: draws the pending entries, if any, and keeps their
// count as the last plot (which an empty PLOT entry draws again).
void drawPendingPlot(Session& s);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
