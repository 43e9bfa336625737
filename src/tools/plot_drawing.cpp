// The drawing of the plot list: scale and centre the figure, then set pixels, draw lines and
// arcs on the 640 x 200 picture.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <optional>
#include <string_view>

#include "core/angles.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "loop/plot_figure.hpp"
#include "loop/session.hpp"
#include "platform/canvas.hpp"
#include "platform/terminal_picture.hpp"
#include "tools/plot.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr std::string_view kPictureFile = "PLOT.PNG";
constexpr double kNoExtent = 1E30;
// Added to the figure's extent across and up: a figure of one point, or on one north-south or
// east-west line, has no extent in that direction, and the scale stays finite (very large, the
// screen's clipping takes the rest).
constexpr double kExtentGuard = 1E-7;  // feet
constexpr double kMiddleX = 319.5;
constexpr double kMiddleY = 99.5;
constexpr double kHalfWidth = 319.5;  // the 639 pixels across, in halves of the double scale
constexpr double kHeight = 199;
// Added to the start angle of every arc (radians): it decides the first pixel an arc sets, and
// pictures are drawn with it.
constexpr double kArcStartNudge = 1E-6;
constexpr double kAspect = 0.5;

// Scale and centre of the figure: sy pixels per foot down, sx = 2 sy across.
struct PlotFrame {
  double centreEast = 0;
  double centreNorth = 0;
  Real sx = 0;
  Real sy = 0;
};

PlotFrame frameOf(const PointStore& points, const PlotList& list, int count) {
  double minE = kNoExtent, minN = kNoExtent;
  double maxE = -kNoExtent, maxN = -kNoExtent;
  for (int i = 1; i <= count; ++i) {
    if (list.entries[i] == 0) continue;
    const Point p = points.get(std::abs(list.entries[i]));
    minE = std::min(minE, p.east);
    maxE = std::max(maxE, p.east);
    minN = std::min(minN, p.north);
    maxN = std::max(maxN, p.north);
  }
  const Real a = static_cast<Real>(kHalfWidth / (maxE - minE + kExtentGuard));
  const Real b = static_cast<Real>(kHeight / (maxN - minN + kExtentGuard));
  PlotFrame frame;
  frame.centreEast = (maxE + minE) / 2;
  frame.centreNorth = (maxN + minN) / 2;
  frame.sy = std::min(a, b);
  frame.sx = 2 * frame.sy;
  return frame;
}

// A screen coordinate truncated toward zero and held on the screen (0 to `highest`).
int onScreen(double v, int highest) {
  const double t = std::trunc(v);
  if (!(t > 0)) return 0;
  if (t > highest) return highest;
  return static_cast<int>(t);
}

struct ScreenPosition {
  int x = 0;
  int y = 0;
};

ScreenPosition positionOf(const PlotFrame& f, Point p) {
  return ScreenPosition{
      onScreen((p.east - f.centreEast) * double{f.sx} + kMiddleX, Canvas::kWidth - 1),
      onScreen(kMiddleY - (p.north - f.centreNorth) * double{f.sy}, Canvas::kHeight - 1)};
}

// The arc around `centre` (at screen position c) from the direction of p to that of q, the
// short way, with the radius of p (the mean when PLOT found the two radii differ).
void drawArc(Canvas& canvas, const PlotFrame& f, ScreenPosition c, Point centre, Point p, Point q) {
  const double pixels = std::floor(double{f.sx} * plotArcRadius(centre, p, q));
  const int r = pixels < std::numeric_limits<int>::max() ? static_cast<int>(pixels)
                                                         : std::numeric_limits<int>::max();
  const ArcSweep sweep = shortArcSweep(centre, p, q);
  double start = sweep.start + kArcStartNudge;
  if (start > kTwoPi) start -= kTwoPi;  // a start a hair below a full turn
  canvas.arc(c.x, c.y, r, static_cast<Real>(start), static_cast<Real>(sweep.end), kAspect);
}

}  // namespace

void renderPlot(const PointStore& points, const PlotList& list, int count, Canvas& canvas) {
  canvas.clear();
  const PlotFrame frame = frameOf(points, list, count);
  bool penUp = false;
  for (int i = 1; i <= count; ++i) {
    const int entry = list.entries[i];
    if (entry == 0) {
      penUp = true;
      continue;
    }
    const Point here = points.get(std::abs(entry));
    const ScreenPosition at = positionOf(frame, here);
    if (penUp) {
      canvas.setPixel(at.x, at.y);
      penUp = false;
    } else if (entry > 0) {
      canvas.lineTo(at.x, at.y);
    } else {
      // An entry never ends with an arc centre, so entry i + 1 lies in the list.
      const Point before = points.get(std::abs(list.entries[i - 1]));
      const Point after = points.get(std::abs(list.entries[i + 1]));
      drawArc(canvas, frame, at, here, before, after);
      penUp = true;
    }
  }
}

void drawPlot(Session& s) {
  Canvas canvas(kTwoPi);
  renderPlot(s.points, s.plot, s.loop.pendingPlotCount, canvas);
  if (!canvas.savePng(kPictureFile)) s.fileNotFound(kPictureFile);
  // The key wait belongs to the drawing in every mode, as for the other listings: a report
  // reads the same whether or not a terminal showed the picture.
  std::optional<TerminalPicture> shown;
  if (s.console.isTerminal()) shown.emplace(s.console, canvas);
  s.waitKey();
}

void drawPendingPlot(Session& s) {
  CommandLoopState& loop = s.loop;
  if (loop.pendingPlotCount == 0) return;
  drawPlot(s);
  loop.lastPlotCount = loop.pendingPlotCount;
  loop.pendingPlotCount = 0;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
