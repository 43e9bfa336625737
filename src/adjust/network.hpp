#pragma once

// The unknowns of a survey network and their approximate values: the coordinates of every
// point of the horizontal observations that is not held fixed, the orientation of every set
// of directions, and the elevation of every levelled point that is not held fixed. The
// levelling part stands on its own: its points need no coordinates.

#include <optional>
#include <string>
#include <vector>

#include "adjust/observations.hpp"
#include "core/angles.hpp"
#include "core/point_attributes.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The network cannot be adjusted: the message says why.
struct NetworkRefusal {
  std::string message;
};

struct Network {
  // Point numbers index these (0 to the store's highest point).
  std::vector<std::optional<Point>> fixedAt;       // held fixed horizontally
  std::vector<std::optional<double>> fixedHeight;  // held fixed in elevation
  std::vector<int> horizontalIndex;                // position in `points`, or -1
  std::vector<int> levelIndex;                     // position in `levelled`, or -1

  std::vector<int> points;    // the horizontal unknowns, by first appearance in the file
  std::vector<int> levelled;  // the levelling unknowns, by first appearance
  int sets = 0;               // the orientation unknowns
  int pointCount = 0;         // every point the file names
  int fixedCount = 0;         // the points held fixed, horizontally or in elevation

  // The approximate values, laid out as the unknowns are numbered: north and east of each
  // point of `points`, the orientation of each set, the elevation of each point of
  // `levelled`.
  std::vector<double> approximate;

  int unknownCount() const {
    return 2 * static_cast<int>(points.size()) + sets + static_cast<int>(levelled.size());
  }
  int northUnknown(int p) const { return 2 * horizontalIndex[static_cast<std::size_t>(p)]; }
  int setUnknown(int set) const { return 2 * static_cast<int>(points.size()) + set; }
  int levelUnknown(int p) const {
    return 2 * static_cast<int>(points.size()) + sets + levelIndex[static_cast<std::size_t>(p)];
  }
};

// Sets up the unknowns of `file` and their approximate values: a point the store holds starts
// there, a point under weighted control at its control, any other is located from the
// observations. Raises UndefinedPoint for a point held fixed where the store holds nothing,
// and NetworkRefusal for a point that cannot be located.
Network makeNetwork(const ObservationFile& file, const PointStore& store);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
