#include "loop/data_entry.hpp"

#include <cstddef>
#include <string>

#include "core/errors.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void DataEntry::expectCount(int n) const {
  if (count_ != n) throw InvalidData{};
}

void DataEntry::expectFinite() const {
  if (!finite_) throw InvalidData{};
}

void DataEntry::expectMultipleOf(int k) const {
  if (count_ == 0 || count_ % k != 0) throw InvalidData{};
}

PreciseEntryValues DataEntry::preciseValues(const Registers& registers) const {
  // A continued line ends with its ",": the lines one after another read as one line.
  PreciseEntryValues values{};
  parseEntryLineInDouble(text(), registers, values, 0);
  return values;
}

void readDataEntry(Session& s) {
  DataEntry& e = s.entry;
  e.count_ = 0;
  e.finite_ = true;
  e.firstFieldAt_ = 0;
  e.firstFieldSize_ = 0;
  e.lines_.clear();
  e.highestPoint_ = s.points.highest();
  s.loop.repeatRequest = kRepeatNotRequested;
  for (;;) {
    s.readDataLine(e.line_);
    const EntryLine read = parseEntryLine(e.line_, s.registers, e.values_, e.wholes_, e.count_);
    // A refused line counts for nothing: the values, the first field and the repeat request
    // stay as they were before it, and its replacement is read.
    if (read.refusal != EntryRefusal::None) {
      s.fail(refusalMessage(read.refusal));
      continue;
    }
    e.count_ = read.count;
    e.finite_ = e.finite_ && read.finite;
    // The lines are kept one after another only when there are more than one.
    const std::size_t lineAt = e.lines_.size();
    if (read.continued || !e.lines_.empty()) e.lines_ += e.line_;
    if (read.firstField) {
      e.firstFieldAt_ = lineAt + static_cast<std::size_t>(read.firstField->data() - e.line_.data());
      e.firstFieldSize_ = read.firstField->size();
    }
    if (read.repeat) s.loop.repeatRequest = kRepeatRequested;
    if (!read.continued) return;
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
