#pragma once

// The one reader of decimal numbers: a data entry's fields and the numbers of every file are
// turned into values here, each correctly rounded once to the precision asked for (float or
// double; which of the two the calculator keeps is its own affair). The two forms differ only
// in what they accept around the number (entryNumber, fileNumber); the value of the digits is
// worked out the same way for both: in one pass and exactly in double arithmetic where that is
// sure to give the correctly rounded result, else by the standard conversion (strtof, strtod),
// always correct but slow.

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
// Returns the value correctly rounded to T (float or double), or nullopt when this quick
// reading cannot vouch for the rounding: more than 15 significant digits, or a power of ten
// too large for one exact operation.
template <typename T>
std::optional<T> quickDecimal(std::string_view text, bool openingC);

extern template std::optional<float> quickDecimal<float>(std::string_view, bool);
extern template std::optional<double> quickDecimal<double>(std::string_view, bool);

// A number of a data entry field, read as quickDecimal reads it, every digit counting however
// long the field, correctly rounded to T; a value beyond T's range is an infinity of its sign,
// and text without a number is 0.
template <typename T>
T entryNumber(std::string_view text, bool openingC);

extern template float entryNumber<float>(std::string_view, bool);
extern template double entryNumber<double>(std::string_view, bool);

// A number of a file field: the whole field (blanks and tabs around it dropped) is one number,
// an optional sign ("-" or "+"), digits with an optional point (a digit before or after it),
// an optional exponent introduced by E, e, D or d with an optional sign and at least one
// digit. Correctly rounded to T, a value too small for T reading as its nearest (0 of its sign
// below the smallest); nullopt for any other text and for a value beyond T's range.
template <typename T>
std::optional<T> fileNumber(std::string_view field);

extern template std::optional<float> fileNumber<float>(std::string_view);
extern template std::optional<double> fileNumber<double>(std::string_view);

// What quickField hands on beside the value of a field that is not digits alone, or whose
// number is past kMostPlainWhole: below every whole number, so that a range of whole numbers
// from 0 never holds it.
inline constexpr int kNotPlainWhole = -1;
// The largest number a field of digits alone hands on as a whole number: every whole number
// up to it is exact in a float (2^24), so the value and the whole number are the same.
inline constexpr int kMostPlainWhole = 1 << 24;

// The usual field of a data entry read in one pass from `p`: an optional sign ("-", "+" or a
// negating "C"), then digits with at most one point and nothing else, at most 15 digits in
// all, up to the "," that ends the field or to `end`. Returns where the field ends (its ","
// or `end`), the value correctly rounded to T in `value`, and in `plain` the field's whole
// number when it is digits alone (no sign, no point) up to kMostPlainWhole, kNotPlainWhole
// otherwise. Returns nullptr, `value` and `plain` untouched, for any other field (a blank, a
// letter, an exponent, no digit, more digits...) and for one with more places than this
// reading vouches for: those are the general reading's. The character at `end` is read, and
// must not be a digit: the line's mark after its fields, or its string's closing null.
template <typename T>
const char* quickField(const char* p, const char* end, T& value, int& plain);

namespace decimal_number {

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
// The most places after the point whose quotient is correctly rounded to T (below).
template <typename T>
inline constexpr int kMostQuotientPlaces = std::is_same_v<T, float> ? 8 : kMostExactPower;

// n / 10^places correctly rounded to T, for n below 10^15 and places at most
// kMostQuotientPlaces<T>: one correctly rounded division of exact values. For single
// precision its rounding cannot reach a midpoint between two floats: a float midpoint
// M * 2^e (M below 2^25) lies at least 1 / (10^8 * 2^-e) from a number of at most 15 digits
// and 8 places that differs from it, more than half a double's step there (M * 2^(e - 53)),
// because M * 10^8 < 2^53. So rounding the double to float rounds the decimal value itself.
template <typename T>
T quotient(std::uint64_t n, int places) {
  const auto exact = static_cast<double>(static_cast<std::int64_t>(n));
  return static_cast<T>(exact / kPowersOfTen[static_cast<std::size_t>(places)]);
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

// Adds the digits from `p` on to `n`, up to the first character that is not a digit, which
// must come; returns where they end.
inline const char* addDigitsToNonDigit(const char* p, std::uint64_t& n) {
  for (;; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit >= 10) return p;
    n = n * 10 + digit;  // past 19 digits it wraps, and the number is refused
  }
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

}  // namespace decimal_number

template <typename T>
inline const char* quickField(const char* p, const char* end, T& value, int& plain) {
  // Most fields are digits alone: a whole number, converted once (exact below 2^53, so the
  // one rounding is to T's precision) without a division.
  std::uint64_t n = 0;
  const char* const digitsEnd = decimal_number::addDigitsToNonDigit(p, n);
  const auto digits = static_cast<std::size_t>(digitsEnd - p);
  if ((*digitsEnd == ',' || digitsEnd == end) &&
      digits - 1 < std::size_t{decimal_number::kMostDigits}) {
    value = static_cast<T>(static_cast<std::int64_t>(n));
    plain = n <= kMostPlainWhole ? static_cast<int>(n) : kNotPlainWhole;
    return digitsEnd;
  }
  decimal_number::Usual u;
  const char* const stop = decimal_number::scanUsual(p, end, true, u);
  if (stop == nullptr || u.places > decimal_number::kMostQuotientPlaces<T>) return nullptr;
  const T magnitude = decimal_number::quotient<T>(u.digits, u.places);
  value = u.negative ? -magnitude : magnitude;
  plain = kNotPlainWhole;
  return stop;
}

}  // namespace korvelin
