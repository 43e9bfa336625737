#include "core/plain_number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "core/errors.hpp"
#include "core/exact_decimal.hpp"

namespace korvelin {

std::string plainNumber(double value, Precision precision) {
  std::string out;
  appendPlainNumber(out, value, precision);
  return out;
}

namespace {

// The significant digits of a magnitude and the position of the decimal point: the value is
// 0.d1d2d3... times ten to the power pointPos.
struct SignificantDigits {
  std::array<char, 24> digits{};
  int size = 0;
  int pointPos = 0;
};

// The shortest digits that read back as the same double when there are at most `significant`
// of them (1E39 stays 1E+39); otherwise the exact value rounded to `significant` digits (a
// single-precision 0.1 widened gives .1000000014901161).
SignificantDigits plainDigits(double magnitude, int significant) {
  SignificantDigits d;
  std::array<char, 40> text;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                 std::chars_format::scientific)
                       .ptr;
  const std::string_view shortest(text.data(), static_cast<std::size_t>(end - text.data()));
  const std::size_t e = shortest.find('e');
  int count = 0;
  for (char c : shortest.substr(0, e)) {
    if (c != '.') d.digits[static_cast<std::size_t>(count++)] = c;
  }
  if (count <= significant) {
    while (count > 0 && d.digits[static_cast<std::size_t>(count - 1)] == '0')
      --count;
    d.size = count;
    int exponent = 0;
    std::from_chars(shortest.data() + e + 1 + (shortest[e + 1] == '+'),
                    shortest.data() + shortest.size(), exponent);
    d.pointPos = exponent + 1;
    return d;
  }
  ExactDecimal number(magnitude);
  number.roundTo(significant);
  d.size = number.size();
  d.pointPos = number.pointPos();
  for (int i = 0; i < d.size; ++i)
    d.digits[static_cast<std::size_t>(i)] = number.digit(i);
  return d;
}

}  // namespace

void appendPlainNumber(std::string& out, double value, Precision precision) {
  const int significant = precision == Precision::Single ? 7 : 16;
  const SignificantDigits number = plainDigits(std::fabs(checked(value)), significant);
  if (number.size == 0) {
    out += " 0 ";
    return;
  }
  const auto digit = [&](int i) { return number.digits[static_cast<std::size_t>(i)]; };
  out += std::signbit(value) ? '-' : ' ';
  const int pos = number.pointPos;
  const int size = number.size;
  if (pos > 0 && pos <= significant) {
    for (int i = 0; i < pos; ++i)
      out += i < size ? digit(i) : '0';
    if (size > pos) out += '.';
    for (int i = pos; i < size; ++i)
      out += digit(i);
  } else if (pos <= 0 && size - pos <= significant) {
    out += '.';
    out.append(-pos, '0');
    for (int i = 0; i < size; ++i)
      out += digit(i);
  } else {
    out += digit(0);
    if (size > 1) out += '.';
    for (int i = 1; i < size; ++i)
      out += digit(i);
    const int exponent = pos - 1;
    out += exponent < 0 ? "E-" : "E+";
    std::array<char, 8> digits{};
    const auto end =
        std::to_chars(digits.data(), digits.data() + digits.size(), std::abs(exponent)).ptr;
    if (end - digits.data() < 2) out += '0';
    out.append(digits.data(), end);
  }
  out += ' ';
}

}  // namespace korvelin
