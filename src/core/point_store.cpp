/*
 * Keeps coordinates and identities in parallel arrays; set() and move() both write through
 * store(), which logs a slot's former contents so that rollbackTo() can restore them.
 */
#include "core/point_store.hpp"

#include <cmath>

#include "core/errors.hpp"

namespace korvelin {

PointStore::PointStore(int highest)
    : highest_(highest),
      north_(static_cast<std::size_t>(highest) + 1, kUndefined),
      east_(static_cast<std::size_t>(highest) + 1, kUndefined),
      identity_(static_cast<std::size_t>(highest) + 1, 0) {
  north_[0] = 0;
  east_[0] = 0;
  undoLog_.reserve(std::size_t{2} * static_cast<std::size_t>(highest));
}

void PointStore::set(int p, Point value) { store(p, value, ++lastIdentity_); }

void PointStore::move(int p, Point value) { store(p, value, identity_[p]); }

void PointStore::store(int p, Point value, std::uint64_t identity) {
  // kUndefined is finite, so clear() passes; a refused value leaves no log entry.
  if (!std::isfinite(value.north) || !std::isfinite(value.east)) throw ArithmeticFault{};
  undoLog_.push_back(Change{p, north_[p], east_[p], identity_[p]});
  north_[p] = value.north;
  east_[p] = value.east;
  identity_[p] = identity;
}

void PointStore::rollbackTo(std::size_t mark) {
  // Newest first, so a slot written twice ends at its older value; lastIdentity_ stays advanced,
  // so undone identities are not reused.
  while (undoLog_.size() > mark) {
    const Change& c = undoLog_.back();
    north_[c.point] = c.north;
    east_[c.point] = c.east;
    identity_[c.point] = c.identity;
    undoLog_.pop_back();
  }
}

}  // namespace korvelin
