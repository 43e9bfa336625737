/*
 * Keeps coordinates in two parallel arrays and journals the old pair before set overwrites it, so
 * rollback can restore it.
 */
#include "points/point_store.hpp"

#include <cmath>

#include "loop/errors.hpp"

namespace korvelin {

PointStore::PointStore() {
  north_.fill(kUndefined);
  east_.fill(kUndefined);
  north_[0] = 0;
  east_[0] = 0;
  journal_.reserve(2 * kHighestPoint);
}

void PointStore::set(int p, Point value) {
  if (!std::isfinite(value.north) || !std::isfinite(value.east)) throw ArithmeticFault{};
  journal_.push_back(Change{p, north_[p], east_[p]});
  north_[p] = value.north;
  east_[p] = value.east;
}

void PointStore::rollback() {
  // Newest first, so a point set twice ends with its oldest journalled value.
  for (auto it = journal_.rbegin(); it != journal_.rend(); ++it) {
    north_[it->point] = it->north;
    east_[it->point] = it->east;
  }
  journal_.clear();
}

}  // namespace korvelin
