// SCF and SCL: the combined factor of grid and ground, and the scaling of points about a base
// point. Both read their entries in double precision whatever the kept precision: a factor
// typed as 1.000125 must not become 1.00012505.

#include "core/grid_ground.hpp"

#include <optional>

#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"
#include "points/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// SCL's FACTOR answers that name the combined factor rather than give a factor.
constexpr double kGridToGround = 0;
constexpr double kGroundToGrid = -1;

void printCombinedFactor(Session& s, double factor) {
  static const Template kCombined("COMBINED FACTOR=##.########");
  s.console.printLine(kCombined({factor}));
}

}  // namespace

// The combined factor: the grid scale factor times the elevation factor of the job's mean
// elevation and geoid height. A grid scale factor of 0 sets it back to 1.
void handleScf(Session& s) {
  withDataEntry(s, FormatHelp::GridFactor, [&](const DataEntry& e) {
    e.expectCount(3);
    const PreciseEntryValues v = e.preciseValues(s.registers);
    const double gridFactor = v[1];
    if (gridFactor < 0 || gridFactor > kLargestGridFactor) throw InvalidData{};
    if (gridFactor == 0) {
      s.registers.setCombinedFactor(0);
      printCombinedFactor(s, 1);
      return;
    }
    const std::optional<double> elevation = elevationFactor(v[2], v[3]);
    if (!elevation) throw InvalidData{};
    const double combined = gridFactor * *elevation;
    static const Template kElevation("ELEVATION FACTOR=##.########");
    s.console.printLine(kElevation({*elevation}));
    printCombinedFactor(s, combined);
    s.registers.setCombinedFactor(combined);
  });
}

// Every defined point of the range moves to BASE + (P - BASE) x FACTOR; the base point stays.
// FACTOR 0 is 1 / CF (grid to ground), -1 is CF (ground to grid).
void handleScl(Session& s) {
  withDataEntry(s, FormatHelp::ScaleAbout, [&](const DataEntry& e) {
    e.expectCount(4);
    const int from = e.point(1);
    const int to = e.point(2);
    if (from > to) throw InvalidData{};
    const Point base = s.input(e.point(3));
    double factor = e.preciseValues(s.registers)[4];
    if (factor == kGridToGround || factor == kGroundToGrid) {
      if (!s.registers.hasCombinedFactor()) {
        s.fail("NO COMBINED FACTOR SET");
        s.switchToKeyboard();
        return;
      }
      const double cf = s.registers.combinedFactor();
      factor = factor == kGridToGround ? 1 / cf : cf;
    } else if (factor < 0) {
      throw InvalidData{};
    }
    int scaled = 0;
    s.points.forEachUsed(from, to, [&](int p) {
      const Point q = s.points.get(p);
      s.points.move(p, Point{base.north + (q.north - base.north) * factor,
                             base.east + (q.east - base.east) * factor});
      ++scaled;
    });
    static const Template kScaled("#### POINTS SCALED BY ##.########");
    s.console.printLine(kScaled({scaled, factor}));
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
