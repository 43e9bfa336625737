#include "platform/number_file_reader.hpp"

#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace korvelin {

namespace {

// A field longer than this holds no number that a survey file could mean.
constexpr size_t kLongestField = 400;

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The number of a field rebuilt in the form the standard conversion reads (no "+", exponent
// "e"); nullopt when the field does not hold exactly one number.
std::optional<std::string> numberText(std::string_view field) {
  while (!field.empty() && isBlank(field.front()))
    field.remove_prefix(1);
  while (!field.empty() && isBlank(field.back()))
    field.remove_suffix(1);

  std::string text;
  size_t i = 0;
  auto digits = [&] {
    size_t count = 0;
    for (; i < field.size() && isDigit(field[i]); ++i, ++count)
      text += field[i];
    return count;
  };
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    if (field[i] == '-') text += '-';
    ++i;
  }
  size_t mantissa = digits();
  if (i < field.size() && field[i] == '.') {
    text += '.';
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return std::nullopt;
  if (i < field.size() &&
      (field[i] == 'E' || field[i] == 'e' || field[i] == 'D' || field[i] == 'd')) {
    text += 'e';
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) text += field[i++];
    if (digits() == 0) return std::nullopt;
  }
  if (i != field.size()) return std::nullopt;
  return text;
}

// Whether a number in the form numberText makes lies below 1 in magnitude: the power of ten
// of its first digit that is not 0 is negative. Only asked of a number out of range, which has
// such a digit.
bool belowOne(std::string_view text) {
  const size_t mark = text.find('e');
  const std::string_view mantissa = text.substr(0, mark);
  long power = -1;  // the power of ten of the first digit not 0, before the exponent
  bool seen = false;
  bool afterPoint = false;
  for (const char c : mantissa) {
    if (c == '.') {
      afterPoint = true;
    } else if (isDigit(c)) {
      seen = seen || c != '0';
      if (!afterPoint && seen) ++power;
      if (afterPoint && !seen) --power;
    }
    if (afterPoint && seen) break;
  }
  long exponent = 0;
  if (mark != std::string_view::npos) {
    const std::string_view digits = text.substr(mark + 1);
    const bool negative = digits.starts_with('-');
    for (const char c : digits) {
      if (isDigit(c) && exponent < 1'000'000'000) exponent = exponent * 10 + (c - '0');
    }
    if (negative) exponent = -exponent;
  }
  return power + exponent < 0;
}

// The value of a field converted straight to `T`, rounded once; nullopt beyond T's range. A
// value too small for T reads as 0 of its sign, as the data entry reads it.
template <typename T>
std::optional<T> fieldValue(std::string_view field) {
  const std::optional<std::string> text = numberText(field);
  if (!text) return std::nullopt;
  T value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error == std::errc::result_out_of_range && stop == end && belowOne(*text)) {
    return text->starts_with('-') ? -T{0} : T{0};
  }
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

template <typename Kept>
bool keptCanHold(double value) {
  if constexpr (std::is_same_v<Kept, float>) {
    // Halfway between the largest float and 2^128 rounds to 2^128, beyond float.
    return std::fabs(value) < std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
  } else {
    return std::isfinite(value);
  }
}

std::optional<double> parseFileNumber(std::string_view field) { return fieldValue<double>(field); }

template <typename Kept>
std::optional<double> parseKeptFileNumber(std::string_view field) {
  const std::optional<double> value = parseFileNumber(field);
  if (!value || !keptCanHold<Kept>(*value)) return std::nullopt;
  return value;
}

template <typename Kept>
std::optional<Kept> parseFileNumberAs(std::string_view field) {
  return fieldValue<Kept>(field);
}

template <typename Kept>
std::optional<int> fileWholeNumber(double value, int lo, int hi) {
  if (!(value > lo - 1 && value < hi + 1)) return std::nullopt;
  const double r = std::round(static_cast<Kept>(value));
  if (!(r >= lo && r <= hi)) return std::nullopt;
  return static_cast<int>(r);
}

template <typename Kept>
std::optional<Kept> fileValueAs(double value) {
  if (!keptCanHold<Kept>(value)) return std::nullopt;
  return static_cast<Kept>(value);
}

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
  pos_ = comma == std::string_view::npos ? end : end + 1;
  if (field.size() > kLongestField) return std::nullopt;
  return parseFileNumber(field);
}

}  // namespace korvelin
