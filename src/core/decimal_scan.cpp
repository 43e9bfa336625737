#include "core/decimal_scan.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <type_traits>

namespace korvelin {

namespace {

using decimal_scan::kMostDigits;
using decimal_scan::kMostExactPower;
using decimal_scan::kPowersOfTen;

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

template <typename Real>
std::optional<Real> quickDecimal(std::string_view text, bool openingC) {
  if (!openingC) {
    // The usual number, in one tight loop.
    decimal_scan::Usual u;
    const char* const end = text.data() + text.size();
    const char* const stop = decimal_scan::scanUsual(text.data(), end, false, u);
    if (stop != nullptr && stop == end && u.places <= decimal_scan::kMostQuotientPlaces<Real>) {
      const Real magnitude = decimal_scan::quotient<Real>(u.digits, u.places);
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
  } else if (q < 0 && -q <= decimal_scan::kMostQuotientPlaces<Real>) {
    // Correctly rounded to Real (decimal_scan::quotient).
    const Real magnitude = decimal_scan::quotient<Real>(d->digits, -q);
    return d->negative ? -magnitude : magnitude;
  } else if (q > 0 && q <= kMostExactPower && (std::is_same_v<Real, double> || exactProduct(*d))) {
    // A double: one correctly rounded product of exact values. A float: only a product
    // that is exact, so that the one rounding is the conversion to float.
    value = n * kPowersOfTen[static_cast<std::size_t>(q)];
  } else {
    return std::nullopt;
  }
  const auto real = static_cast<Real>(value);
  return d->negative ? -real : real;
}

template std::optional<float> quickDecimal<float>(std::string_view, bool);
template std::optional<double> quickDecimal<double>(std::string_view, bool);

}  // namespace korvelin
