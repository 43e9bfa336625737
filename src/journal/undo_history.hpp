#pragma once

// The undo steps of a session, newest last, and the redo list after them. Each step is what
// one command changed, with the values before and after; the links of a repeat chain add to
// the step of their chain. The journal writes the steps out, and reads them back on a restore.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "journal/journal_records.hpp"

namespace korvelin {

struct JournalBatch;

// What one command, or one link of a repeat chain, changed.
struct LinkChanges {
  std::vector<PointChange> points;
  std::vector<RegisterChange> registers;
  std::optional<PlotState> plotBefore;
  std::optional<PlotState> plotAfter;

  bool empty() const { return points.empty() && registers.empty() && !plotAfter; }
  void clear();
};

class UndoHistory {
 public:
  // The steps kept: an older one is dropped when a new one would make more.
  static constexpr std::size_t kMostSteps = 100;

  explicit UndoHistory(int highestPoint);

  // Adds a command's changes: to the newest step when `chain` is the repeat chain that step
  // belongs to, else as a new step, which empties the redo list.
  void record(std::uint64_t chain, std::string_view mnemonic, const LinkChanges& changes);

  // The step UNDO would take back (REDO put back); nullptr when there is none.
  const UndoStep* toUndo() const { return done_ > 0 ? &steps_[done_ - 1] : nullptr; }
  const UndoStep* toRedo() const { return done_ < steps_.size() ? &steps_[done_] : nullptr; }
  // The step of toUndo() has been taken back (that of toRedo() put back).
  void undone();
  void redone();

  // The steps of a restored journal, oldest first; the last `undone` of them are on the redo
  // list.
  void restore(std::vector<UndoStep> steps, std::size_t undone);

  // The changes since the last write(), for the next group commit.
  bool changedSinceWrite() const { return changed_; }
  void addTo(JournalBatch& batch) const;
  void written();

 private:
  UndoStep& beginStep(std::string_view mnemonic);

  std::deque<UndoStep> steps_;
  std::size_t done_ = 0;  // steps_[0, done_) can be undone, the rest redone
  std::uint64_t chain_ = 0;
  bool extendable_ = false;  // the newest step may still grow with links of chain_
  // Where each point and register slot stands in the newest step's lists, plus one; 0: absent.
  std::vector<int> pointIndex_;     // slots 0 to the store's highest point
  std::vector<int> indexedPoints_;  // the points whose pointIndex_ is not 0
  std::array<int, kRegisterSlots> registerIndex_{};

  bool changed_ = false;
  std::vector<std::int64_t> rewritten_;  // steps to write again at the next commit
};

}  // namespace korvelin
