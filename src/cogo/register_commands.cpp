// ANG, AZM and DIS fill the angle and distance registers from stored points; DSA and DSD
// list them.

#include <algorithm>
#include <cmath>

#include "cogo/commands.hpp"
#include "core/line_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Refuses the entry before anything is stored or printed when a point number of any group
// is out of range or names an empty point. Each group is a register number followed by
// `groupSize - 1` point numbers.
void requireGroupPoints(Session& s, const DataEntry& e, int groupSize) {
  for (int k = 1; k <= e.count(); k += groupSize) {
    for (int j = 1; j < groupSize; ++j)
      s.input(e.point(k + j));
  }
}

// The register of a group. A number outside 0..99 ends the entry as unusable; the groups
// before it stay stored and printed.
int groupRegister(const DataEntry& e, int k) { return e.whole(k, 0, kHighestRegister); }

Azimuth azimuthBetween(const Session& s, int from, int to) {
  return AzimuthFromDeltas(s.input(to) - s.input(from));
}

// The registers a listing covers: 1 to 99 without values, else the first to the second value
// kept within 0 to 99. Empty when the first exceeds the last.
struct RegisterRange {
  int first = 1;
  int last = kHighestRegister;
};

RegisterRange listingRange(const DataEntry& e) {
  if (e.count() == 0) return RegisterRange{};
  if (e.count() != 2) throw InvalidData{};
  const double first = std::max(std::round(double{e.value(1)}), 0.0);
  const double last = std::min(std::round(double{e.value(2)}), double{kHighestRegister});
  if (!(first <= last)) return RegisterRange{1, 0};
  return RegisterRange{static_cast<int>(first), static_cast<int>(last)};
}

}  // namespace

void handleAng(Session& s) {
  static const Template kLine("CTR ###      ARC ### ###     ANGLE ##=### ## ##");
  withDataEntry(s, FormatHelp::AngleGroups, [&](const DataEntry& e) {
    e.expectMultipleOf(4);
    requireGroupPoints(s, e, 4);
    for (int k = 1; k <= e.count(); k += 4) {
      const int r = groupRegister(e, k);
      const int station = e.point(k + 1);
      const int first = e.point(k + 2);
      const int second = e.point(k + 3);
      // Turned clockwise at the station from the first point to the second; negative for a
      // counter-clockwise turn, and kept so in the register.
      const Angle angle = azimuthBetween(s, station, second) - azimuthBetween(s, station, first);
      s.registers.setAngle(r, angle.degrees());
      const Dms d = AngleToDMS(angle);
      s.console.printLine(kLine({station, first, second, r, d.deg, d.min, d.sec}));
    }
  });
}

void handleAzm(Session& s) {
  static const Template kLine("PT ### TO PT ###   ANGLE ##=### ## ##");
  withDataEntry(s, FormatHelp::AzimuthGroups, [&](const DataEntry& e) {
    e.expectMultipleOf(3);
    requireGroupPoints(s, e, 3);
    for (int k = 1; k <= e.count(); k += 3) {
      const int r = groupRegister(e, k);
      const int from = e.point(k + 1);
      const int to = e.point(k + 2);
      const Azimuth azimuth = azimuthBetween(s, from, to);
      s.registers.setAngle(r, azimuth.degrees());
      const Dms d = AngleToDMS(azimuth);
      s.console.printLine(kLine({from, to, r, d.deg, d.min, d.sec}));
    }
  });
}

void handleDis(Session& s) {
  static const Template kLine("PT ### TO PT ###   DIST ##=######.###");
  withDataEntry(s, FormatHelp::DistanceGroups, [&](const DataEntry& e) {
    e.expectMultipleOf(3);
    requireGroupPoints(s, e, 3);
    for (int k = 1; k <= e.count(); k += 3) {
      const int r = groupRegister(e, k);
      const int from = e.point(k + 1);
      const int to = e.point(k + 2);
      s.registers.setDistance(r, toKept(Distance(s.input(from), s.input(to))));
      s.console.printLine(kLine({from, to, r, s.registers.distance(r)}));
    }
  });
}

void handleDsa(Session& s) {
  static const Template kLine("ANGLE ##=###- ##- ##-");
  withDataEntry(s, FormatHelp::AngleRegisters, [&](const DataEntry& e) {
    const RegisterRange range = listingRange(e);
    for (int i = range.first; i <= range.last; ++i) {
      if (s.registers.angle(i) == 0) continue;
      const Dms d = AngleToDMS(Angle::fromDegrees(s.registers.angle(i)));
      s.console.printLine(kLine({i, d.deg, d.min, d.sec}));
    }
  });
}

void handleDsd(Session& s) {
  static const Template kLine("DIST ##=#######.###");
  withDataEntry(s, FormatHelp::DistanceRegisters, [&](const DataEntry& e) {
    const RegisterRange range = listingRange(e);
    for (int i = range.first; i <= range.last; ++i) {
      if (s.registers.distance(i) == 0) continue;
      s.console.printLine(kLine({i, s.registers.distance(i)}));
    }
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
