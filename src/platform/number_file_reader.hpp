#pragma once

// The numbers of a coordinate or register file, taken in order across the whole file: commas
// and the ends of its text lines (platform/line_reader.hpp) both separate them, blank lines are
// skipped, and each number may stand between blanks, carry a sign, lack the digit before its point
// and have an exponent introduced by E or D.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/line_reader.hpp"

namespace korvelin {

// One number of such a file; nullopt for text that is not a number (an empty field, letters,
// a second number in the same field) or a value beyond double precision. A value too small
// for double precision reads as 0, as in a data entry.
std::optional<double> parseFileNumber(std::string_view field);

// The calculator keeps its values in one of two precisions, Kept: float or double (the
// functions below are defined for both).

// Whether Kept holds the value: for float, whether it rounds to a finite float.
template <typename Kept>
bool keptCanHold(double value);

// The same reading, refused (nullopt) also for a value beyond Kept's range, which a data entry
// refuses too; the value itself is not rounded to Kept.
template <typename Kept>
std::optional<double> parseKeptFileNumber(std::string_view field);

// The same reading converted straight to Kept (rounded once: a float not through double
// precision); nullopt also for a value beyond Kept's range. The traverse work files are read
// with it.
template <typename Kept>
std::optional<Kept> parseFileNumberAs(std::string_view field);

// A point or register number read from a file: taken in Kept and rounded to the nearest whole
// number (halves away from zero); nullopt outside lo..hi.
template <typename Kept>
std::optional<int> fileWholeNumber(double value, int lo, int hi);

// A value kept in Kept; nullopt when it lies beyond Kept's range.
template <typename Kept>
std::optional<Kept> fileValueAs(double value);

class NumberFileReader {
 public:
  // Opens `name` for reading; opened() tells whether that worked.
  explicit NumberFileReader(const std::string& name);

  bool opened() const { return lines_.opened(); }
  // True when nothing but blanks and line ends is left. False after a read failure or a line
  // too long for a text line, so that the next read reports it.
  bool atEnd();
  // The next number; nullopt when the next field is not a number, when no number is left,
  // or when reading fails.
  std::optional<double> next();

 private:
  // Moves to the next byte that is neither a blank nor a line end; false when none is left
  // (stop_ tells why).
  bool skipSeparators();

  LineReader lines_;
  LineReader::Next stop_ = LineReader::Next::Line;
  std::string_view line_;  // the line of lines_ being read
  size_t pos_ = 0;
};

}  // namespace korvelin
