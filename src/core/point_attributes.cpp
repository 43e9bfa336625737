#include "core/point_attributes.hpp"

#include <utility>

namespace korvelin::inline KORVELIN_PRECISION_NS {

const PointExtras* PointAttributes::of(const PointStore& store, int p) const {
  const Entry& e = entries_[p];
  if (e.identity == 0 || e.identity != store.identity(p) || store.isEmpty(p)) return nullptr;
  return &e.extras;
}

void PointAttributes::give(const PointStore& store, int p, PointExtras extras) {
  entries_[p] = Entry{store.identity(p), std::move(extras)};
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
