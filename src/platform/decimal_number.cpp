#include "platform/decimal_number.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace korvelin {

namespace {

using decimal_number::kMostDigits;
using decimal_number::kMostExactPower;
using decimal_number::kPowersOfTen;

// An exponent beyond this already takes the value out of every quick case.
constexpr int kExponentCap = 10000;

// A number read as `digits` times ten to the power `exponent`.
struct Decimal {
  std::uint64_t digits = 0;
  int exponent = 0;
  bool negative = false;
};

bool isDigit(char c) { return static_cast<unsigned>(c - '0') < 10; }

// One pass over the number's characters; nullopt when it has more significant digits than a
// double holds exactly.
std::optional<Decimal> scan(std::string_view text, bool openingC) {
  Decimal d;
  const char* p = text.data();
  const char* const end = p + text.size();
  const auto skipBlanks = [&] {
    while (p != end && *p == ' ')
      ++p;
  };
  int significant = 0;
  bool tooLong = false;
  // Reads a run of digits (blanks between them ignored); the places after the point lower
  // the exponent. Leading zeros are not significant.
  const auto digits = [&](bool places) {
    bool any = false;
    for (skipBlanks(); p != end && isDigit(*p); skipBlanks()) {
      const auto digit = static_cast<std::uint64_t>(*p++ - '0');
      any = true;
      if (significant == 0 && digit == 0) {
        if (places) --d.exponent;
        continue;
      }
      if (significant == kMostDigits) {
        tooLong = true;
        continue;
      }
      d.digits = d.digits * 10 + digit;
      ++significant;
      if (places) --d.exponent;
    }
    return any;
  };

  if (openingC) {
    d.negative = true;
    ++p;
  } else {
    skipBlanks();
    if (p != end && (*p == '-' || *p == '+')) d.negative = *p++ == '-';
  }
  bool mantissa = digits(false);
  skipBlanks();
  if (p != end && *p == '.') {
    ++p;
    mantissa = digits(true) || mantissa;
  }
  if (!mantissa) return Decimal{};  // no number: 0, without a sign
  if (tooLong) return std::nullopt;
  skipBlanks();
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    skipBlanks();
    bool negativeExponent = false;
    if (p != end && (*p == '-' || *p == '+')) negativeExponent = *p++ == '-';
    int e = 0;
    for (skipBlanks(); p != end && isDigit(*p); skipBlanks())
      e = std::min(kExponentCap, e * 10 + (*p++ - '0'));
    d.exponent += negativeExponent ? -e : e;
  }
  return d;
}

// digits * 10^exponent (exponent > 0) is a whole number below 2^53, exact in a double.
bool exactProduct(const Decimal& d) {
  std::uint64_t limit = std::uint64_t{1} << 53;
  for (int i = 0; i < d.exponent && limit > 0; ++i)
    limit /= 10;
  return d.digits < limit;
}

}  // namespace

template <typename T>
std::optional<T> quickDecimal(std::string_view text, bool openingC) {
  if (!openingC) {
    // The usual number, in one tight loop.
    decimal_number::Usual u;
    const char* const end = text.data() + text.size();
    const char* const stop = decimal_number::scanUsual(text.data(), end, false, u);
    if (stop != nullptr && stop == end && u.places <= decimal_number::kMostQuotientPlaces<T>) {
      const T magnitude = decimal_number::quotient<T>(u.digits, u.places);
      return u.negative ? -magnitude : magnitude;
    }
  }
  const auto d = scan(text, openingC);
  if (!d) return std::nullopt;
  const auto n = static_cast<double>(d->digits);  // exact: below 2^53
  const int q = d->exponent;
  double value = 0;
  if (d->digits == 0 || q == 0) {
    value = n;
  } else if (q < 0 && -q <= decimal_number::kMostQuotientPlaces<T>) {
    // Correctly rounded to T (decimal_number::quotient).
    const T magnitude = decimal_number::quotient<T>(d->digits, -q);
    return d->negative ? -magnitude : magnitude;
  } else if (q > 0 && q <= kMostExactPower && (std::is_same_v<T, double> || exactProduct(*d))) {
    // A double: one correctly rounded product of exact values. A float: only a product
    // that is exact, so that the one rounding is the conversion to float.
    value = n * kPowersOfTen[static_cast<std::size_t>(q)];
  } else {
    return std::nullopt;
  }
  const auto real = static_cast<T>(value);
  return d->negative ? -real : real;
}

template std::optional<float> quickDecimal<float>(std::string_view, bool);
template std::optional<double> quickDecimal<double>(std::string_view, bool);

namespace {

// Decimal text in the standard conversion's form read in precision T, rounded once; a value
// beyond its range reads as an infinity of its sign, one too small as its nearest.
template <typename T>
T standardValue(const char* text) {
  if constexpr (std::is_same_v<T, double>) {
    return std::strtod(text, nullptr);
  } else {
    return std::strtof(text, nullptr);
  }
}

bool isFileBlank(char c) { return c == ' ' || c == '\t'; }

// A file field rebuilt in the standard conversion's form (no "+", exponent "e"); nullopt when
// the field does not hold exactly one number.
std::optional<std::string> fileNumberText(std::string_view field) {
  while (!field.empty() && isFileBlank(field.front()))
    field.remove_prefix(1);
  while (!field.empty() && isFileBlank(field.back()))
    field.remove_suffix(1);
  std::string text;
  size_t i = 0;
  const auto digits = [&] {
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

}  // namespace

// Collects the characters that form the number, leaving out blanks, and reads them; every
// digit counts, however long the field. A field opening with the negating "C" reads as if it
// opened with "-".
template <typename T>
T entryNumber(std::string_view text, bool openingC) {
  if (const auto quick = quickDecimal<T>(text, openingC)) return *quick;
  std::string buf;
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ')
      ++i;
  };
  auto digits = [&] {
    bool any = false;
    for (skipBlanks(); i < text.size() && isDigit(text[i]); skipBlanks()) {
      buf.push_back(text[i++]);
      any = true;
    }
    return any;
  };
  if (openingC) {
    buf.push_back('-');
    i = 1;
  } else {
    skipBlanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) buf.push_back(text[i++]);
  }
  bool mantissa = digits();
  skipBlanks();
  if (i < text.size() && text[i] == '.') {
    buf.push_back(text[i++]);
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return 0;
  skipBlanks();
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    const size_t mark = buf.size();
    buf.push_back('E');
    ++i;
    skipBlanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) buf.push_back(text[i++]);
    if (!digits()) buf.resize(mark);
  }
  return standardValue<T>(buf.c_str());
}

// The field's number in the standard form holds no blank, so the data entry's quick reading
// takes it as it stands; the standard conversion does the rest.
template <typename T>
std::optional<T> fileNumber(std::string_view field) {
  const std::optional<std::string> text = fileNumberText(field);
  if (!text) return std::nullopt;
  const std::optional<T> quick = quickDecimal<T>(*text, false);
  const T value = quick ? *quick : standardValue<T>(text->c_str());
  if (!std::isfinite(value)) return std::nullopt;
  return value;
}

template float entryNumber<float>(std::string_view, bool);
template double entryNumber<double>(std::string_view, bool);
template std::optional<float> fileNumber<float>(std::string_view);
template std::optional<double> fileNumber<double>(std::string_view);

}  // namespace korvelin
