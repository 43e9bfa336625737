// TAX and ROT: moving the whole survey to a new origin and turning its axes.

#include <cmath>

#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "points/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Translates every used point so that the named point becomes north 0, east 0. Unusable
// data ends the command instead of asking again.
void handleTax(Session& s) {
  withDataEntry(
      s, FormatHelp::NewOrigin,
      [&](const DataEntry& e) {
        e.expectCount(1);
        const Point origin = s.input(e.point(1));
        s.points.forEachUsed([&](int p) {
          const Point q = s.points.get(p);
          s.points.move(p, Point{q.north - origin.north, q.east - origin.east});
        });
      },
      OnInvalid::End);
}

// Turns the axes counter-clockwise about the origin: every azimuth grows by the angle.
void handleRot(Session& s) {
  withDataEntry(s, FormatHelp::TurnAngle, [&](const DataEntry& e) {
    e.expectCount(3);
    const Angle t = DMSToAngle(e.dms(1));
    const double cosT = std::cos(t.rad);
    const double sinT = std::sin(t.rad);
    s.points.forEachUsed([&](int p) {
      const Point q = s.points.get(p);
      s.points.move(p, Point{q.north * cosT - q.east * sinT, q.east * cosT + q.north * sinT});
    });
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
