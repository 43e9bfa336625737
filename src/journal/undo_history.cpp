/*
 * Keeps the steps in one deque that done_ splits into those to undo and those to redo. record()
 * merges changes into the newest step or starts another; undone() and redone() move the split
 * without touching any point or register. Each of these leaves marks that addTo() turns into a
 * batch, and written() clears them. Step ids stay consecutive, so an id less the first one is a
 * place in the deque.
 */
#include "journal/undo_history.hpp"

#include <algorithm>

#include "journal/journal_file.hpp"

namespace korvelin {

void LinkChanges::clear() {
  points.clear();
  registers.clear();
  plotBefore.reset();
  plotAfter.reset();
}

namespace {

// Adds a change to a step's list, or, when the step already holds one for the same point or
// slot (`at` is its place plus one), carries the later value into it.
template <typename Change>
void merge(std::vector<Change>& list, int& at, const Change& c) {
  if (at == 0) {
    list.push_back(c);
    at = static_cast<int>(list.size());
  } else {
    // The first `before` stays: 1 to 2 and then 2 to 3 becomes 1 to 3.
    list[static_cast<std::size_t>(at - 1)].after = c.after;
  }
}

}  // namespace

UndoHistory::UndoHistory(int highestPoint)
    : pointIndex_(static_cast<std::size_t>(highestPoint) + 1) {}

UndoStep& UndoHistory::beginStep(std::string_view mnemonic) {
  // Drops the redo list, whose ids are used again: with steps 1 to 5 and done_ at 3, steps 4 and 5
  // go and the new one is 4.
  steps_.erase(steps_.begin() + static_cast<std::ptrdiff_t>(done_), steps_.end());
  const std::int64_t id = steps_.empty() ? 1 : steps_.back().id + 1;
  UndoStep& step = steps_.emplace_back();
  step.id = id;
  step.mnemonic = std::string(mnemonic);
  ++done_;
  while (done_ > kMostSteps) {
    steps_.pop_front();
    --done_;
  }
  // Only the points the last step listed have an index to clear: a command that changes one
  // point costs the same whatever the store's size.
  for (const int p : indexedPoints_)
    pointIndex_[static_cast<std::size_t>(p)] = 0;
  indexedPoints_.clear();
  registerIndex_.fill(0);
  return step;
}

void UndoHistory::record(std::uint64_t chain, std::string_view mnemonic,
                         const LinkChanges& changes) {
  // An undo or redo in between closes the step, even to links of the same chain.
  const bool extend = extendable_ && chain == chain_ && done_ == steps_.size() && done_ > 0;
  UndoStep& step = extend ? steps_.back() : beginStep(mnemonic);
  chain_ = chain;
  extendable_ = true;

  for (const PointChange& c : changes.points) {
    int& at = pointIndex_[static_cast<std::size_t>(c.number)];
    if (at == 0) indexedPoints_.push_back(c.number);
    merge(step.points, at, c);
  }
  for (const RegisterChange& c : changes.registers)
    merge(step.registers, registerIndex_[static_cast<std::size_t>(c.slot)], c);
  if (changes.plotAfter) {
    if (!step.plotBefore) step.plotBefore = changes.plotBefore;
    step.plotAfter = changes.plotAfter;
  }

  changed_ = true;
  if (rewritten_.empty() || rewritten_.back() != step.id) rewritten_.push_back(step.id);
}

void UndoHistory::undone() {
  --done_;
  extendable_ = false;
  changed_ = true;
}

void UndoHistory::redone() {
  ++done_;
  extendable_ = false;
  changed_ = true;
}

void UndoHistory::restore(std::vector<UndoStep> steps, std::size_t undone) {
  steps_.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  // `undone` must not exceed the number of steps, as the subtraction is unsigned.
  done_ = steps_.size() - undone;
  extendable_ = false;
  changed_ = false;
  rewritten_.clear();
}

void UndoHistory::addTo(JournalBatch& batch) const {
  batch.stepsChanged = changed_;
  if (!changed_) return;
  const std::int64_t first = steps_.empty() ? 1 : steps_.front().id;
  batch.firstStep = first;
  batch.lastStep = first + static_cast<std::int64_t>(steps_.size()) - 1;
  batch.firstUndone = first + static_cast<std::int64_t>(done_);
  std::vector<std::int64_t> ids = rewritten_;
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  for (const std::int64_t id : ids) {
    // A step marked earlier may be gone by now. The pointers lead into steps_, so the batch must
    // be used before the history changes.
    if (id >= batch.firstStep && id <= batch.lastStep) {
      batch.steps.push_back(&steps_[static_cast<std::size_t>(id - first)]);
    }
  }
}

void UndoHistory::written() {
  changed_ = false;
  rewritten_.clear();
}

}  // namespace korvelin
