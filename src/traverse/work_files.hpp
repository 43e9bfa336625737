#pragma once

// The traverse work files TRAV1.TDA (the traverse as entered) and TRAV.TDA (with the angles
// as adjusted). Each line holds values of the kept precision in the plain number form, separated
// by commas, ended by CR LF; a reader takes the values in order across lines.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/precision.hpp"
#include "platform/line_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

inline constexpr std::string_view kRawTraverseFile = "TRAV1.TDA";
inline constexpr std::string_view kAdjustedTraverseFile = "TRAV.TDA";

// One line of a work file: " 1 , 0 , 0 , 0 " and CR LF for the values 1, 0, 0, 0.
std::string workFileLine(std::span<const Real> values);

// The value a reader of a work file gets back for `v` written by workFileLine.
Real asFiled(Real v);

// Reads the values of a work file in order; a comma or the end of a text line
// (platform/line_reader.hpp) ends each value, blanks around it are ignored. Each value is read
// as the numbers of a coordinate file are (platform/number_file_reader.hpp).
class WorkFileReader {
 public:
  // nullopt when the file cannot be opened or read.
  static std::optional<WorkFileReader> open(std::string_view name);

  // The next value; nullopt at the end of the file, for a field that is not a finite number
  // and once reading has failed.
  std::optional<Real> next();

 private:
  explicit WorkFileReader(LineReader lines) : lines_(std::move(lines)) {}
  // Moves to the next line (none left: pos_ npos); false when reading fails.
  bool nextLine();

  LineReader lines_;
  std::string line_;  // the line being read, its storage reused
  size_t pos_ = std::string_view::npos;
};

// Reads a value of a work file from `text` (blanks around it allowed) as the number files are
// read, in the kept precision; nullopt unless the whole text is one finite number.
std::optional<Real> parseWorkFileValue(std::string_view text);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
