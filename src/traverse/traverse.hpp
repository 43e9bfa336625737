#pragma once

// A traverse: a chain of courses from a known start point to a known closing point. While it
// is being adjusted, the store slot of each course's end point holds that course's latitude
// (north) and departure (east) instead of coordinates.

#include <vector>

#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// One course: the point it ends at and its length in feet.
struct Course {
  int endPoint = 0;
  Real length = 0;
};

// At most 299 courses: the list limit of 300 entries, less one.
inline constexpr int kMostCourses = kMostListEntries - 1;

struct Traverse {
  int start = 0;
  int closing = 0;
  std::vector<Course> courses;

  // True when `p` may end a further course: it is neither the start nor the closing point
  // nor the end of an earlier course, so its latitude and departure overwrite nothing.
  bool acceptsEndPoint(int p) const;
};

// A direction as the traverse commands print it as a quadrant bearing: "N", or "S" when its
// cosine is negative; the bearing angle; "E", or "W" when its sine is negative.
struct PrintedBearing {
  const char* north;
  Dms angle;
  const char* east;
};
PrintedBearing printedBearing(Azimuth a);

// An empty line and the area line of ARE and TPR: square feet and acres.
void printAreaLine(Session& s, double area);

// Reads one more entry of a command that reads several, without the reminder. `take` checks
// the entry and uses it; when it raises InvalidData or UndefinedPoint (before it has changed
// anything) the entry is reported and read again. False on the quit answer.
template <typename Take>
bool readFollowingEntry(Session& s, Take&& take) {
  bool taken = false;
  withDataEntry(s, FormatHelp::None, [&](const DataEntry& e) {
    take(e);
    taken = true;
  });
  return taken;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
