/*
 * Takes numbers one at a time from the text lines of a file and checks that they fit the precision
 * or range asked for. next() and atEnd() both begin with skipSeparators(), which fetches lines as
 * needed; next() then cuts out the field up to the comma or the line's end. line_ is only a view
 * into the LineReader's storage, so it must be replaced after each call of lines_.next().
 */
#include "platform/number_file_reader.hpp"

#include <cmath>
#include <type_traits>

#include "platform/decimal_number.hpp"

namespace korvelin {

namespace {

// A field longer than this holds no number that a survey file could mean.
constexpr size_t kLongestField = 400;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

// NaN and the infinities are refused for both types. For float, 3.4028235e38 passes and
// 3.4028236e38 does not.
template <typename Kept>
bool keptCanHold(double value) {
  if constexpr (std::is_same_v<Kept, float>) {
    // Halfway between the largest float and 2^128 rounds to 2^128, beyond float.
    return std::fabs(value) < std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  } else {
    return std::isfinite(value);
  }
}

std::optional<double> parseFileNumber(std::string_view field) { return fileNumber<double>(field); }

template <typename Kept>
std::optional<double> parseKeptFileNumber(std::string_view field) {
  const std::optional<double> value = parseFileNumber(field);
  if (!value || !keptCanHold<Kept>(*value)) return std::nullopt;
  return value;
}

template <typename Kept>
std::optional<Kept> parseFileNumberAs(std::string_view field) {
  return fileNumber<Kept>(field);
}

template <typename Kept>
std::optional<int> fileWholeNumber(double value, int lo, int hi) {
  // Written as a negation so that NaN is refused too. lo - 1 and hi + 1 are int sums, so lo must
  // be above the smallest int and hi below the largest.
  if (!(value > lo - 1 && value < hi + 1)) return std::nullopt;
  // The precision decides near a half: 2.49999999 is 2.5 as a float and gives 3, but gives 2 as a
  // double.
  const double r = std::round(static_cast<Kept>(value));
  if (!(r >= lo && r <= hi)) return std::nullopt;
  return static_cast<int>(r);
}

template <typename Kept>
std::optional<Kept> fileValueAs(double value) {
  if (!keptCanHold<Kept>(value)) return std::nullopt;
  return static_cast<Kept>(value);
}

// The templates are defined in this source file, so other sources can link only against the types
// listed here.
template bool keptCanHold<float>(double value);
template bool keptCanHold<double>(double value);
template std::optional<double> parseKeptFileNumber<float>(std::string_view field);
template std::optional<double> parseKeptFileNumber<double>(std::string_view field);
template std::optional<float> parseFileNumberAs<float>(std::string_view field);
template std::optional<double> parseFileNumberAs<double>(std::string_view field);
template std::optional<int> fileWholeNumber<float>(double value, int lo, int hi);
template std::optional<int> fileWholeNumber<double>(double value, int lo, int hi);
template std::optional<float> fileValueAs<float>(double value);
template std::optional<double> fileValueAs<double>(double value);

NumberFileReader::NumberFileReader(const std::string& name) : lines_(name) {}

// Commas are not skipped, so "1,,2" has an empty field in the middle. A comma at the end of a line
// adds none: pos_ is then at the line's end, and the next line follows.
bool NumberFileReader::skipSeparators() {
  for (;;) {
    while (pos_ < line_.size() && isBlank(line_[pos_]))
      ++pos_;
    if (pos_ < line_.size()) return true;
    stop_ = lines_.next();
    if (stop_ != LineReader::Next::Line) return false;
    line_ = lines_.line();
    pos_ = 0;
  }
}

bool NumberFileReader::atEnd() { return !skipSeparators() && stop_ == LineReader::Next::End; }

std::optional<double> NumberFileReader::next() {
  if (!skipSeparators()) return std::nullopt;
  const size_t comma = line_.find(',', pos_);
  const size_t end = comma == std::string_view::npos ? line_.size() : comma;
  const std::string_view field = line_.substr(pos_, end - pos_);
  // Moved on before the field is judged, so that a call after a refused field reads the one behind
  // it.
  pos_ = comma == std::string_view::npos ? end : end + 1;
  if (field.size() > kLongestField) return std::nullopt;
  return parseFileNumber(field);
}

}  // namespace korvelin
