#pragma once

// The elevation and description of a point, kept beside the point store. They belong to the
// point as it was stored when they were given (its identity in the store): a command that
// stores a new point at that number (CLR too) leaves them behind, TAX and ROT keep them, and
// a rollback of the store brings them back with their point.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/point_store.hpp"

namespace korvelin {

struct PointExtras {
  std::optional<double> elevation;
  std::string description;

  bool empty() const { return !elevation && description.empty(); }
};

class PointAttributes {
 public:
  // The elevation and description of the point stored at p; nullptr when it has none (an
  // empty point, or one stored anew since they were given).
  const PointExtras* of(const PointStore& store, int p) const;
  // Gives the point stored at p (which must not be empty) its elevation and description.
  void give(const PointStore& store, int p, PointExtras extras);

  // As the registers do, the attributes keep a record of first writes: what each point had
  // before its first change after beginFirstWrites(); rollback() puts that back.
  void beginFirstWrites() {
    kept_.clear();
    ++serial_;
  }
  void rollback();
  // Calls f(p) for each point given attributes since beginFirstWrites(), once each.
  template <typename F>
  void forEachFirstWrite(F f) const {
    for (const Kept& k : kept_)
      f(k.point);
  }

 private:
  struct Entry {
    std::uint64_t identity = 0;  // 0: never given
    PointExtras extras;
  };
  struct Kept {
    int point;
    Entry before;
  };
  // Grown only as far as the highest point given attributes: a session that gives none (a
  // batch run, most often) never touches the room for 1,201 of them.
  std::vector<Entry> entries_;
  std::vector<Kept> kept_;  // few: only IMP and a restore give attributes
  // The record of first writes (serial_) in which each entry was last kept.
  std::vector<std::uint64_t> keptIn_;
  std::uint64_t serial_ = 1;
};

}  // namespace korvelin
