/*
 * Turns values into comma-separated text lines and back. The reader holds one line and a position
 * in it. open() loads the first line, and next() loads another after taking a line's last value.
 */
#include "traverse/work_files.hpp"

#include "core/plain_number.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

std::string workFileLine(std::span<const Real> values) {
  std::string line;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i > 0) line += ',';
    appendPlainNumber(line, values[i], kKeptPrecision);
  }
  line += "\r\n";
  return line;
}

std::optional<Real> parseWorkFileValue(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return parseFileNumberAs<Real>(text);
}

Real asFiled(Real v) { return parseWorkFileValue(plainNumber(v, kKeptPrecision)).value_or(v); }

std::optional<WorkFileReader> WorkFileReader::open(std::string_view name) {
  WorkFileReader reader{LineReader(std::string(name))};
  if (!reader.lines_.opened() || !reader.nextLine()) return std::nullopt;
  return reader;
}

bool WorkFileReader::nextLine() {
  const LineReader::Next next = lines_.next();
  if (next == LineReader::Next::Failed) return false;
  line_ = lines_.line();
  // The end of the file still returns true, so next() can hand out the last value before npos
  // stops it.
  pos_ = next == LineReader::Next::Line ? 0 : std::string_view::npos;
  return true;
}

std::optional<Real> WorkFileReader::next() {
  if (pos_ == std::string_view::npos) return std::nullopt;
  const size_t comma = line_.find(',', pos_);
  // With " 1 , 0 " the comma is at 3, so " 1 " is parsed and pos_ becomes 4.
  const size_t end = comma == std::string_view::npos ? line_.size() : comma;
  const std::optional<Real> value =
      parseWorkFileValue(std::string_view(line_).substr(pos_, end - pos_));
  // Moves on even past a field that did not parse, so the following call reads the next field.
  if (comma != std::string_view::npos) {
    pos_ = comma + 1;
  } else if (!nextLine()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
