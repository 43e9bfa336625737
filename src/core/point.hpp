#pragma once

// Survey coordinates and their differences: doubles in feet in both precisions, so that the
// point store and the journal's records are the same in both.

namespace korvelin {

// Survey coordinates in feet.
struct Point {
  double north = 0;
  double east = 0;
};

// Coordinate differences (to point minus from point).
struct Delta {
  double north = 0;
  double east = 0;
};

inline Delta operator-(Point to, Point from) {
  return Delta{to.north - from.north, to.east - from.east};
}

}  // namespace korvelin
