#include "traverse/work_files.hpp"

#include <fstream>
#include <sstream>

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
  // The CR of a CR LF line end stays with the last field of a line.
  const auto blank = [](char c) { return c == ' ' || c == '\r' || c == '\t'; };
  while (!text.empty() && blank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && blank(text.back()))
    text.remove_suffix(1);
  return parseFileNumberAs<Real>(text);
}

Real asFiled(Real v) { return parseWorkFileValue(plainNumber(v, kKeptPrecision)).value_or(v); }

std::optional<WorkFileReader> WorkFileReader::open(std::string_view name) {
  std::ifstream in{std::string(name), std::ios::binary};
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return WorkFileReader(text.str());
}

std::optional<Real> WorkFileReader::next() {
  if (pos_ >= text_.size()) return std::nullopt;
  const size_t end = text_.find_first_of(",\n", pos_);
  const size_t stop = end == std::string::npos ? text_.size() : end;
  const auto field = std::string_view(text_).substr(pos_, stop - pos_);
  pos_ = stop == text_.size() ? stop : stop + 1;
  return parseWorkFileValue(field);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
