// The observation-file reader of NET, fed arbitrary file contents, and the adjustment of what
// it accepts.
//
// The input is the file. Its text is read twice, from memory and from a file (in pieces, as a
// real file is read): both readings must agree, line and reason of a refusal or every record.
// A reading that is accepted must hold only what a record may: point numbers of the store, no
// point observed to itself, finite values in range, positive finite standard deviations,
// directions inside their sets, lines in ascending order. Then the network is set up on an
// empty store and adjusted: it may be refused (a point undefined or lost, a network not
// determined, no convergence, no solution), and whatever it gives must be finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "adjust/least_squares.hpp"
#include "adjust/network.hpp"
#include "adjust/observations.hpp"
#include "common/fuzz_support.hpp"
#include "core/errors.hpp"
#include "core/point_store.hpp"

using namespace korvelin;

namespace {

constexpr const char* kFileName = "IN.NET";

bool sameObservation(const Observation& a, const Observation& b) {
  return a.kind == b.kind && a.line == b.line && a.points == b.points && a.value == b.value &&
         a.sd == b.sd && a.set == b.set;
}

void checkSame(const ObservationReading& memory, const ObservationReading& file) {
  if (!file.opened) fuzz::finding("the file was not read");
  if (memory.refusal.has_value() != file.refusal.has_value())
    fuzz::finding("one reading refuses, the other does not");
  if (memory.refusal) {
    if (memory.refusal->line != file.refusal->line ||
        memory.refusal->reason != file.refusal->reason)
      fuzz::finding("the two readings refuse differently");
    return;
  }
  const auto& a = memory.file.observations;
  const auto& b = file.file.observations;
  if (a.size() != b.size()) fuzz::finding("the two readings differ in length");
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (!sameObservation(a[k], b[k])) fuzz::finding("the two readings differ");
  }
}

void checkAccepted(const ObservationReading& r) {
  if (r.refusal) {
    if (!r.file.observations.empty() || !r.file.fixedPoints.empty())
      fuzz::finding("a refused file kept records");
    if (r.refusal->line < 1) fuzz::finding("a refusal without its line");
    return;
  }
  long line = 0;
  const auto point = [](int p) { return p >= 0 && p <= kHighestPoint; };
  for (const Observation& o : r.file.observations) {
    if (o.line < line) fuzz::finding("records out of order");
    line = o.line;
    if (!std::isfinite(o.value) || !(o.sd > 0) || !std::isfinite(o.sd))
      fuzz::finding("a value or standard deviation that cannot be used");
    if (!point(o.points[0]) || !point(o.points[1]) || !point(o.points[2]))
      fuzz::finding("a point outside the store");
    const bool two = o.kind != ObservationKind::ControlNorth &&
                     o.kind != ObservationKind::ControlEast && o.kind != ObservationKind::Elevation;
    if (two && o.points[0] == o.points[1]) fuzz::finding("a point observed to itself");
    if (o.kind == ObservationKind::Angle &&
        (o.points[2] == o.points[0] || o.points[2] == o.points[1]))
      fuzz::finding("an angle to its own station");
    if (o.kind == ObservationKind::Distance && !(o.value > 0)) fuzz::finding("a distance <= 0");
    const bool inSet = o.set >= 0 && o.set < static_cast<int>(r.file.sets.size());
    if ((o.kind == ObservationKind::Direction) != inSet) fuzz::finding("a direction's set");
  }
}

void checkFinite(double x, std::string_view what) {
  if (!std::isfinite(x)) fuzz::finding(what);
}

void adjustAccepted(const ObservationFile& file) {
  const PointStore store;
  try {
    const Network net = makeNetwork(file, store);
    const adjust::Adjustment adj = adjust::adjustNetwork(file, net, [] {});
    checkFinite(adj.referenceVariance, "the reference variance");
    for (const auto& p : adj.points) {
      checkFinite(p.at.north + p.at.east + p.sdNorth + p.sdEast, "an adjusted point");
      checkFinite(p.ellipse.major + p.ellipse.minor + p.ellipse.majorAzimuth.rad, "an ellipse");
    }
    for (const auto& e : adj.elevations)
      checkFinite(e.elevation + e.sd, "an adjusted elevation");
    for (const auto& v : adj.residuals)
      checkFinite(v.v + v.standardized.value_or(0), "a residual");
    for (const auto& p : adj.pairs)
      checkFinite(p.distance + p.major + p.allowed, "a relative precision");
  } catch (const UndefinedPoint&) {
  } catch (const NetworkRefusal&) {
  } catch (const ArithmeticFault&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder("observations");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::emptyScratchFolder();
  fuzz::writeFile(kFileName, text);
  const ObservationReading memory = readObservationText(text);
  const ObservationReading file = readObservationFile(kFileName);
  checkSame(memory, file);
  checkAccepted(memory);
  if (!memory.refusal) adjustAccepted(memory.file);
  return 0;
}
