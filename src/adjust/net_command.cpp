// NET: the least-squares adjustment of a survey network read from an observation file.

#include <functional>
#include <string>

#include "adjust/commands.hpp"
#include "adjust/least_squares.hpp"
#include "adjust/network.hpp"
#include "adjust/network_report.hpp"
#include "adjust/observations.hpp"
#include "core/errors.hpp"
#include "core/point_attributes.hpp"
#include "core/precision.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The adjusted coordinates and elevations, kept at the session's precision. A point the store
// holds keeps its identity (its description stays); an elevation goes only to a point that
// holds coordinates.
void storeAdjusted(Session& s, const adjust::Adjustment& adj) {
  for (const adjust::AdjustedPoint& p : adj.points) {
    const Point at{toKept(p.at.north), toKept(p.at.east)};
    if (s.points.isEmpty(p.number)) {
      s.points.set(p.number, at);
    } else {
      s.points.move(p.number, at);
    }
  }
  for (const adjust::AdjustedElevation& e : adj.elevations) {
    if (s.points.isEmpty(e.number)) continue;
    PointExtras extras;
    if (const PointExtras* before = s.attributes.of(s.points, e.number)) extras = *before;
    extras.elevation = toKept(e.elevation);
    // Written again in place, so that the command's changes name the point.
    s.points.move(e.number, s.points.get(e.number));
    s.attributes.give(s.points, e.number, std::move(extras));
  }
}

void refuse(Session& s, const std::string& message) {
  s.fail(message);
  s.switchToKeyboard();
}

}  // namespace

void handleNet(Session& s) {
  const std::string name = s.readNameItem("FILE NAME");
  const ObservationReading reading =
      readObservationFile(name, s.points.highest(), [&s] { s.safePoint(); });
  if (!reading.opened) return reportFileNotFound(s, name);
  if (reading.refusal) {
    return refuse(s, "FILE " + name + " LINE " + std::to_string(reading.refusal->line) + ": " +
                         reading.refusal->reason);
  }
  const ObservationFile& file = reading.file;
  if (file.observations.empty()) return refuse(s, "FILE " + name + " HOLDS NO OBSERVATIONS");
  try {
    const Network net = makeNetwork(file, s.points);
    const adjust::Adjustment adj = adjust::adjustNetwork(file, net, [&] { s.safePoint(); });
    storeAdjusted(s, adj);
    printNetworkReport(s, name, file, net, adj);
  } catch (const UndefinedPoint& u) {
    refuse(s, "POINT " + std::to_string(u.number) + " IS UNDEFINED");
  } catch (const NetworkRefusal& r) {
    refuse(s, r.message);
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
