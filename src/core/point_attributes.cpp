/*
 * Keeps extras by point number, each tied to the identity the store reports, and saves overwritten
 * entries so a rollback can restore them.
 */
#include "core/point_attributes.hpp"

#include <cstddef>
#include <utility>

namespace korvelin {

const PointExtras* PointAttributes::of(const PointStore& store, int p) const {
  // A negative p becomes a huge index, so it too yields nullptr.
  const auto at = static_cast<std::size_t>(p);
  if (at >= entries_.size()) return nullptr;
  const Entry& e = entries_[at];
  if (e.identity == 0 || e.identity != store.identity(p) || store.isEmpty(p)) return nullptr;
  return &e.extras;
}

void PointAttributes::give(const PointStore& store, int p, PointExtras extras) {
  const auto at = static_cast<std::size_t>(p);
  if (at >= entries_.size()) {
    entries_.resize(at + 1);
    keptIn_.resize(at + 1);
  }
  // Only the first write under the current serial_ saves the entry; later ones would record an
  // already changed state.
  if (keptIn_[at] != serial_) {
    keptIn_[at] = serial_;
    kept_.push_back(Kept{p, entries_[at]});
  }
  entries_[at] = Entry{store.identity(p), std::move(extras)};
}

void PointAttributes::rollback() {
  for (Kept& k : kept_)
    entries_[static_cast<std::size_t>(k.point)] = std::move(k.before);
  beginFirstWrites();
}

}  // namespace korvelin
