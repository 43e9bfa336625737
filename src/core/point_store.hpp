#pragma once

// The table of numbered survey points, slots 0 to its highest point (1200, or the size the
// run was started with), with an undo log of a command's writes so that a command that fails
// part-way can be taken back as a whole.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/point.hpp"

namespace korvelin {

// The highest point of the store: by default, and at most (--points=N).
inline constexpr int kHighestPoint = 1200;
inline constexpr int kLargestHighestPoint = 9999;

// The empty-point marker: -1E30 taken in single precision and widened.
inline constexpr double kUndefined = static_cast<double>(-1E30f);

// A point with either coordinate undefined is no point: what an empty slot of the store holds.
inline bool isUndefined(Point at) { return at.north == kUndefined || at.east == kUndefined; }

class PointStore {
 public:
  explicit PointStore(int highest = kHighestPoint);

  // The highest point number the store holds.
  int highest() const { return highest_; }

  // Stores both coordinates as a new point. A coordinate that is not a finite number raises
  // ArithmeticFault and nothing changes.
  void set(int p, Point value);
  // Gives the point stored at p new coordinates (the whole survey moved or turned): it stays
  // the same point, with the same identity.
  void move(int p, Point value);
  Point get(int p) const { return Point{north_[p], east_[p]}; }
  bool isEmpty(int p) const { return isUndefined(get(p)); }
  void clear(int p) { set(p, Point{kUndefined, kUndefined}); }

  // Which point slot p holds: a new number each time set() stores a point there (clear()
  // included), kept by move(), taken back with the slot by a rollback. What is kept beside
  // the store for a point (PointAttributes) belongs to one identity.
  std::uint64_t identity(int p) const { return identity_[p]; }

  // Calls f(p) for every used point first to last, in ascending order; point 0 is left out,
  // as in every sweep over the store.
  template <typename F>
  void forEachUsed(int first, int last, F&& f) const {
    for (int p = std::max(first, 1); p <= last; ++p) {
      if (!isEmpty(p)) f(p);
    }
  }
  // Calls f(p) for every used point 1 to highest(), in ascending order.
  template <typename F>
  void forEachUsed(F&& f) const {
    forEachUsed(1, highest_, f);
  }

  // The undo log records the old value of every slot written after beginUndoLog();
  // rollback() restores them, newest first.
  void beginUndoLog() { undoLog_.clear(); }
  void rollback() { rollbackTo(0); }
  // A command that works in several steps can take back just its last step: the changes
  // logged after `undoLogMark()` returned `mark`.
  std::size_t undoLogMark() const { return undoLog_.size(); }
  void rollbackTo(std::size_t mark);
  // Calls f(p, old) for each write logged since beginUndoLog(), oldest first, with the value
  // the slot held before that write (a slot written twice is listed twice).
  template <typename F>
  void forEachLoggedWrite(F&& f) const {
    for (const Change& c : undoLog_)
      f(c.point, Point{c.north, c.east});
  }

 private:
  struct Change {
    int point;
    double north;
    double east;
    std::uint64_t identity;
  };
  void store(int p, Point value, std::uint64_t identity);

  int highest_;
  std::vector<double> north_;
  std::vector<double> east_;
  std::vector<std::uint64_t> identity_;
  std::uint64_t lastIdentity_ = 0;
  std::vector<Change> undoLog_;
};

}  // namespace korvelin
