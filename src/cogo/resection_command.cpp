// RES: a free station located by resection from its circle readings to three or more stored
// points.

#include <cmath>
#include <variant>
#include <vector>

#include "cogo/commands.hpp"
#include "cogo/resection.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"
#include "loop/new_point.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr double kSecondsPerRadian = kDegreesPerRadian * 3600;

// A circle reading typed as D, M, S, summed in double precision (the sign rule of every
// angle: a minus on any part makes the whole reading negative).
Angle readingOf(Dms d) {
  const bool negative = d.deg < 0 || d.min < 0 || d.sec < 0;
  const double degrees =
      std::fabs(double{d.deg}) + std::fabs(double{d.min}) / 60 + std::fabs(double{d.sec}) / 3600;
  return Angle::fromDegrees(negative ? -degrees : degrees);
}

void printAdjustment(Session& s, const Resection& r, const std::vector<int>& points) {
  static const Template kResidual("#### RESIDUAL ####.# SEC");
  static const Template kStandardError("STD ERROR OF A DIRECTION=####.# SEC");
  for (std::size_t i = 0; i < points.size(); ++i)
    s.console.printLine(kResidual({points[i], r.residuals[i].rad * kSecondsPerRadian}));
  s.console.printLine(kStandardError({r.standardError.rad * kSecondsPerRadian}));
}

}  // namespace

void handleRes(Session& s) {
  withDataEntry(s, FormatHelp::Resection, [&](const DataEntry& e) {
    if (e.count() < 13 || (e.count() - 1) % 4 != 0) throw InvalidData{};
    const int station = e.point(1);
    std::vector<int> points;
    std::vector<Sighting> sightings;
    for (int i = 2; i < e.count(); i += 4) {
      points.push_back(e.point(i));
      sightings.push_back(Sighting{s.input(points.back()), readingOf(e.dms(i + 1))});
    }
    const auto result = resect(sightings);
    if (const auto* failure = std::get_if<ResectionFailure>(&result)) {
      switch (*failure) {
        case ResectionFailure::TooFewPlaces:
          throw InvalidData{};
        case ResectionFailure::DangerCircle:
          s.fail("NO SOLUTION: STATION NEAR THE CIRCLE THROUGH THE POINTS");
          return;
        case ResectionFailure::NoSolution:
          s.fail("NO SOLUTION");
          return;
      }
    }
    const Resection& r = std::get<Resection>(result);
    storeNewPoint(s, station, r.station);
    if (sightings.size() > 3) printAdjustment(s, r, points);
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
