#include "platform/number_file_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace korvelin {

namespace {

// A field longer than this holds no number that a survey file could mean; reading stops
// there, so that a file without separators cannot fill the memory.
constexpr size_t kLongestField = 400;

bool isBlank(int c) { return c == ' ' || c == '\t'; }
bool isLineEnd(int c) { return c == '\n' || c == '\r'; }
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

// The value of a field converted straight to `T`, rounded once; nullopt beyond T's range.
template <typename T>
std::optional<T> fieldValue(std::string_view field) {
  const std::optional<std::string> text = numberText(field);
  if (!text) return std::nullopt;
  T value = 0;
  const char* end = text->data() + text->size();
  const auto [stop, error] = std::from_chars(text->data(), end, value);
  if (error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> parseFileNumber(std::string_view field) { return fieldValue<double>(field); }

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
  if (!(std::fabs(value) <= static_cast<double>(std::numeric_limits<Kept>::max()))) {
    return std::nullopt;
  }
  return static_cast<Kept>(value);
}

template std::optional<float> parseFileNumberAs<float>(std::string_view field);
template std::optional<double> parseFileNumberAs<double>(std::string_view field);
template std::optional<int> fileWholeNumber<float>(double value, int lo, int hi);
template std::optional<int> fileWholeNumber<double>(double value, int lo, int hi);
template std::optional<float> fileValueAs<float>(double value);
template std::optional<double> fileValueAs<double>(double value);

NumberFileReader::NumberFileReader(const std::string& name)
    : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}

NumberFileReader::~NumberFileReader() {
  if (fd_ >= 0) ::close(fd_);
}

int NumberFileReader::peek() {
  if (pos_ == size_) {
    if (ended_ || failed_ || fd_ < 0) return -1;
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;  // a folder, a device that refuses, an I/O error
    if (n <= 0) {
      ended_ = true;
      return -1;
    }
    pos_ = 0;
    size_ = static_cast<size_t>(n);
  }
  return static_cast<unsigned char>(buffer_[pos_]);
}

void NumberFileReader::skipSeparators() {
  for (int c = peek(); isBlank(c) || isLineEnd(c); c = peek())
    ++pos_;
}

bool NumberFileReader::atEnd() {
  skipSeparators();
  return peek() < 0 && !failed_;
}

std::optional<double> NumberFileReader::next() {
  skipSeparators();
  std::string field;
  for (int c = peek(); c >= 0 && c != ',' && !isLineEnd(c); c = peek()) {
    if (field.size() == kLongestField) return std::nullopt;
    field += static_cast<char>(c);
    ++pos_;
  }
  if (failed_) return std::nullopt;
  if (peek() == ',') ++pos_;
  return parseFileNumber(field);
}

}  // namespace korvelin
