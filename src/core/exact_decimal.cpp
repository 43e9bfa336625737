#include "core/exact_decimal.hpp"

#include <algorithm>
#include <bit>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvelin {

ExactDecimal::ExactDecimal(double magnitude) {
  // A double has at most 1074 binary places after the point, and each of them gives one
  // decimal place, so printing that many places is exact.
  const auto [end, ec] = std::to_chars(buffer_.data(), buffer_.data() + buffer_.size(), magnitude,
                                       std::chars_format::fixed, binaryPlaces(magnitude));
  assert(ec == std::errc{});
  const auto text = std::string_view(buffer_.data(), end - buffer_.data());
  const auto dot = text.find('.');
  const int intDigits = static_cast<int>(dot == std::string_view::npos ? text.size() : dot);
  if (dot != std::string_view::npos) {
    std::memmove(buffer_.data() + dot, buffer_.data() + dot + 1, text.size() - dot - 1);
  }
  const int size = static_cast<int>(text.size()) - (dot == std::string_view::npos ? 0 : 1);
  int first = 0;
  while (first < size && buffer_[first] == '0')
    ++first;
  begin_ = first;
  size_ = size - first;
  pointPos_ = intDigits - first;
  dropTrailingZeros();
}

void ExactDecimal::roundTo(int keep) {
  if (keep >= size_) return;
  if (keep < 0) {
    size_ = 0;
    pointPos_ = 0;
    return;
  }
  const bool up = buffer_[begin_ + keep] >= '5';
  size_ = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && buffer_[begin_ + i] == '9')
      --i;
    if (i >= 0) {
      ++buffer_[begin_ + i];
      size_ = i + 1;
    } else {
      // All kept digits were nines (or none was kept): the value becomes the next power of
      // ten.
      buffer_[begin_] = '1';
      size_ = 1;
      ++pointPos_;
    }
  }
  dropTrailingZeros();
}

int ExactDecimal::binaryPlaces(double magnitude) {
  if (magnitude == 0) return 0;
  int exponent = 0;
  const double mantissa = std::frexp(magnitude, &exponent);
  const auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
  return std::max(0, 53 - std::countr_zero(bits) - exponent);
}

void ExactDecimal::dropTrailingZeros() {
  while (size_ > 0 && buffer_[begin_ + size_ - 1] == '0')
    --size_;
  if (size_ == 0) pointPos_ = 0;
}

}  // namespace korvelin
