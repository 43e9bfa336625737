#pragma once

// One data entry: the comma-separated values of one or more lines typed at the "?" prompt
// or read from the command file, as numbers in the kept precision, with register references
// expanded.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/angles.hpp"
#include "core/data_entry_parser.hpp"
#include "core/errors.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

class DataEntry {
 public:
  int count() const { return count_; }
  // Value i, counted from 1.
  Real value(int i) const { return values_[i]; }
  // Values i, i+1 and i+2 as degrees, minutes and seconds.
  Dms dms(int i) const { return Dms{values_[i], values_[i + 1], values_[i + 2]}; }
  // The first field of the last line that held a field, exactly as typed.
  std::string_view firstField() const {
    return std::string_view(text()).substr(firstFieldAt_, firstFieldSize_);
  }
  // The quit answer: the first field is exactly "Q".
  bool isQuit() const { return firstField() == "Q"; }

  // Value i rounded to the nearest whole number (halves away from zero); a value outside
  // lo..hi, or not a finite number, raises InvalidData.
  int whole(int i, int lo, int hi) const {
    const auto n = roundedWhole(values_[i], lo, hi);
    if (!n) throw InvalidData{};
    return *n;
  }
  // Value i as one of two choices typed as 1 (`plus`) and -1 (`minus`); any other value
  // raises InvalidData.
  template <typename Choice>
  Choice plusOrMinus(int i, Choice plus, Choice minus) const {
    if (values_[i] == 1) return plus;
    if (values_[i] == -1) return minus;
    throw InvalidData{};
  }
  // Value i as a point number, 0 to the store's highest point.
  int point(int i) const {
    // A point number typed as digits alone is its own whole number: one comparison with the
    // store's range, in which kNotPlainWhole, negative, fails as a large unsigned number.
    const int plain = wholes_[i];
    if (static_cast<unsigned>(plain) <= static_cast<unsigned>(highestPoint_)) return plain;
    return whole(i, 0, highestPoint_);
  }
  // The store's highest point, when the entry was read.
  int highestPoint() const { return highestPoint_; }

  // Count checks of the commands; each raises InvalidData when the count does not fit.
  void expectCount(int n) const;
  void expectMultipleOf(int k) const;  // a positive multiple of k
  // Raises InvalidData when a value is not a finite number (a typed 1E39, an overflowing
  // register reference).
  void expectFinite() const;
  // The entry's values read again from its lines in double precision, whatever the kept
  // precision (a scale factor's eighth decimal); the registers as the entry named them.
  PreciseEntryValues preciseValues(const Registers& registers) const;

 private:
  friend void readDataEntry(Session& s);
  EntryValues values_{};
  EntryWholes wholes_{};  // each equal to its value, or kNotPlainWhole
  int count_ = 0;
  bool finite_ = true;  // every value of the entry is a finite number
  int highestPoint_ = kHighestPoint;
  // The line read last, the entry's last line once it is read; its storage serves the next
  // entry's lines too.
  std::string line_;
  // An entry of more than one line: its lines that were taken, one after another; empty for
  // an entry of one line, which is line_ alone.
  std::string lines_;
  // The entry's lines that were taken, one after another.
  const std::string& text() const { return lines_.empty() ? line_ : lines_; }
  // Where the first field stands in text().
  std::size_t firstFieldAt_ = 0;
  std::size_t firstFieldSize_ = 0;
};

// Reads one data entry into s.entry, setting the repeat request of the command loop: lines
// (echoed as they are read) until one that does not end with ","; a refused line is reported
// and counts for nothing, and its replacement is read.
void readDataEntry(Session& s);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
