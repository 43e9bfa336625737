#pragma once

// The quick way to read a number of a data entry: one pass over the field's characters, and
// the value worked out exactly in double arithmetic where that is sure to give the correctly
// rounded result; elsewhere the caller falls back on the standard conversion (strtof,
// strtod), which is always correct but slow.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace korvelin {

// The number `text` opens with, read as the data entry reads it: blanks are ignored wherever
// they stand; an optional sign ("-" or "+"; with `openingC`, the field's first character is a
// negating "C" instead), digits with an optional point, an optional exponent ("E" or "e", an
// optional sign, digits; an "E" without digits is not part of the number). Reading stops at
// the first character that cannot continue the number, and text without a digit before the
// exponent reads as 0.
//
// Returns the value correctly rounded to Real (float or double), or nullopt when this quick
// reading cannot vouch for the rounding: more than 15 significant digits, or a power of ten
// too large for one exact operation.
template <typename Real>
std::optional<Real> quickDecimal(std::string_view text, bool openingC);

extern template std::optional<float> quickDecimal<float>(std::string_view, bool);
extern template std::optional<double> quickDecimal<double>(std::string_view, bool);

// The usual field of a data entry read in one pass from `p`: an optional sign ("-", "+" or a
// negating "C"), then digits with at most one point and nothing else, at most 15 digits in
// all, up to the "," that ends the field or to `end`. Returns where the field ends (its ","
// or `end`), the value correctly rounded to Real in `value`; nullptr, `value` untouched, for
// any other field (a blank, a letter, an exponent, no digit, more digits...) and for one with
// more places than this reading vouches for: those are the general reading's.
template <typename Real>
const char* quickField(const char* p, const char* end, Real& value);

namespace decimal_scan {

// Significant digits kept: below 1E15, so below 2^53 and exact in a double.
inline constexpr int kMostDigits = 15;
// The powers of ten a double holds exactly.
inline constexpr int kMostExactPower = 22;
inline constexpr std::array<double, kMostExactPower + 1> kPowersOfTen = [] {
  std::array<double, kMostExactPower + 1> powers{};
  double p = 1;
  for (double& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();
// The most places after the point whose quotient is correctly rounded to Real (below).
template <typename Real>
inline constexpr int kMostQuotientPlaces = std::is_same_v<Real, float> ? 8 : kMostExactPower;

// n / 10^places correctly rounded to Real, for n below 10^15 and places at most
// kMostQuotientPlaces<Real>: one correctly rounded division of exact values. For single
// precision its rounding cannot reach a midpoint between two floats: a float midpoint
// M * 2^e (M below 2^25) lies at least 1 / (10^8 * 2^-e) from a number of at most 15 digits
// and 8 places that differs from it, more than half a double's step there (M * 2^(e - 53)),
// because M * 10^8 < 2^53. So rounding the double to float rounds the decimal value itself.
template <typename Real>
Real quotient(std::uint64_t n, int places) {
  const auto exact = static_cast<double>(static_cast<std::int64_t>(n));
  return static_cast<Real>(exact / kPowersOfTen[static_cast<std::size_t>(places)]);
}

// The usual number: sign, digits and the places after the point.
struct Usual {
  std::uint64_t digits = 0;
  int places = 0;
  bool negative = false;
};

// Adds the digits from `p` on to `n`; returns where they end.
inline const char* addDigits(const char* p, const char* end, std::uint64_t& n) {
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit >= 10) break;
    n = n * 10 + digit;  // past 19 digits it wraps, and the number is refused
  }
  return p;
}

// Reads the usual number from `p`: a sign perhaps ("-", "+", and with `signC` a negating
// "C"), then digits with at most one point, at most 15 digits in all, up to a "," or `end`.
// Returns where it stops (the "," or `end`); nullptr when anything else comes first.
inline const char* scanUsual(const char* p, const char* end, bool signC, Usual& u) {
  // Most fields open with a digit: the sign is looked for only where none is.
  const char* first = p;
  p = addDigits(p, end, u.digits);
  if (p == first && p != end && (*p == '-' || *p == '+' || (signC && *p == 'C'))) {
    u.negative = *p != '+';
    first = ++p;
    p = addDigits(p, end, u.digits);
  }
  auto digits = p - first;
  if (p != end && *p == '.') {
    const char* const places = ++p;
    p = addDigits(p, end, u.digits);
    u.places = static_cast<int>(p - places);
    digits += p - places;
  }
  if ((p != end && *p != ',') || digits == 0 || digits > kMostDigits) return nullptr;
  return p;
}

}  // namespace decimal_scan

template <typename Real>
inline const char* quickField(const char* p, const char* end, Real& value) {
  decimal_scan::Usual u;
  const char* const stop = decimal_scan::scanUsual(p, end, true, u);
  if (stop == nullptr || u.places > decimal_scan::kMostQuotientPlaces<Real>) return nullptr;
  const Real magnitude = decimal_scan::quotient<Real>(u.digits, u.places);
  value = u.negative ? -magnitude : magnitude;
  return stop;
}

}  // namespace korvelin
