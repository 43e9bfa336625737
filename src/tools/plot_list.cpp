// PLOT: collects points, runs of lines and arcs into the plot list.

#include <array>

#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "loop/arc_radius.hpp"
#include "loop/command_frame.hpp"
#include "loop/session.hpp"
#include "tools/commands.hpp"
#include "tools/plot.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Each arc of the entry (a centre between two stored points) checked as ARE checks it: when
// the distances of its points from the centre differ, the discrepancy and the question at the
// keyboard. False when the surveyor does not go on.
bool arcsAgreed(Session& s, const std::array<int, kMostEntryValues + 1>& values, int n) {
  const auto stored = [&](int p) { return p > 0 && !s.points.isEmpty(p); };
  for (int i = 2; i < n; ++i) {
    const int centre = -values[i];
    if (!stored(centre) || !stored(values[i - 1]) || !stored(values[i + 1])) continue;
    if (!confirmedArcRadius(s, centre, s.points.get(centre), s.points.get(values[i - 1]),
                            s.points.get(values[i + 1]))) {
      return false;
    }
  }
  return true;
}

}  // namespace

void handlePlot(Session& s) {
  withDataEntry(s, FormatHelp::None, [&](const DataEntry& e) {
    const int n = e.count();
    // A run can neither begin nor end with an arc centre, and an arc needs a point on each
    // side of its centre.
    if (n > 0 && (e.value(1) < 0 || e.value(n) < 0)) throw InvalidData{};
    std::array<int, kMostEntryValues + 1> values{};
    for (int i = 1; i <= n; ++i) {
      values[i] = e.whole(i, -e.highestPoint(), e.highestPoint());
      if (i > 1 && values[i - 1] < 0 && values[i] < 0) throw InvalidData{};
    }

    if (!arcsAgreed(s, values, n)) {
      s.loop.repeatRequest = kRepeatNotRequested;  // PLOT ends here, its list as it was
      return;
    }

    CommandLoopState& loop = s.loop;
    if (n == 0 && loop.pendingPlotCount == 0) {
      loop.pendingPlotCount = loop.lastPlotCount;  // the previous plot, drawn again
      return;
    }
    if (n + loop.pendingPlotCount + 1 > kMostListEntries) {
      s.fail("LIMIT EXCEEDED");
      return;
    }
    auto& list = s.plot.entries;
    list[++loop.pendingPlotCount] = 0;
    for (int i = 1; i <= n; ++i)
      list[++loop.pendingPlotCount] = values[i];
  });
  if (s.loop.pendingPlotCount > 0) s.loop.beforeNextPrompt = drawPendingPlot;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
