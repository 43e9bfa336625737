#include "core/template.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>

#include "core/errors.hpp"
#include "core/exact_decimal.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

// A text for a numeric field, a number for a text field, or values for a template without
// fields: a fault of the calling code, not of the surveyor's data.
[[noreturn]] void wrongKind() {
  throw std::invalid_argument("template field and value differ in kind");
}

// An exact tie at `decimals` places (the magnitude times ten to that power ends in exactly
// .5): a double that does so has at most decimals + 1 binary places, so the magnitude times two
// to the power decimals + 1 is an odd whole number.
bool isExactTie(double magnitude, int decimals) {
  const double w = std::ldexp(magnitude, decimals + 1);
  return std::fmod(w, 2.0) == 1.0;
}

constexpr std::array<std::uint64_t, 4> kPowersOfTen = {1, 10, 100, 1000};

// The usual case in integers: a magnitude below 1E15 with at most 3 places is M times two to
// the power -k for a 53-bit M, so M times ten to the power `decimals` fits in 64 bits, and the
// bit below the kept ones decides the rounding (half away from zero) exactly. nullopt outside
// that range.
std::optional<std::uint64_t> scaledRounded(double magnitude, int decimals) {
  if (decimals > 3 || !(magnitude < 1E15)) return std::nullopt;
  if (magnitude == 0) return 0;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const int exponent = static_cast<int>(bits >> 52);
  if (exponent == 0) return std::nullopt;  // a subnormal: far below any printed place
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int k = 1075 - exponent;  // magnitude = mantissa * 2^-k
  const std::uint64_t scaled = mantissa * kPowersOfTen[static_cast<std::size_t>(decimals)];
  if (k <= 0) return scaled << -k;  // a whole number below 1E15
  if (k > 63) return 0;             // below 2^-10: nothing survives 3 places, and no tie
  return (scaled >> k) + ((scaled >> (k - 1)) & 1);
}

// The magnitude rounded half away from zero to `decimals` places, in fixed notation
// ("123.456", "0.500", "12"). Outside the integer path the conversion rounds the exact binary
// value correctly but breaks exact ties to even, so an exact tie is rounded from the exact
// expansion instead.
std::string_view roundedFixed(double magnitude, int decimals, std::array<char, 400>& buffer) {
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
  if (const auto scaled = scaledRounded(magnitude, decimals)) {
    const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(decimals)];
    char* end = std::to_chars(first, last, *scaled / unit).ptr;
    if (decimals > 0) {
      // The places as the digits of fraction + unit without its leading 1, zeros kept.
      std::array<char, 8> places;
      char* placesEnd =
          std::to_chars(places.data(), places.data() + places.size(), *scaled % unit + unit).ptr;
      *end++ = '.';
      end = std::copy(places.data() + 1, placesEnd, end);
    }
    return std::string_view(first, static_cast<std::size_t>(end - first));
  }
  if (!isExactTie(magnitude, decimals)) {
    const auto [end, ec] =
        std::to_chars(first, last, magnitude, std::chars_format::fixed, decimals);
    if (ec != std::errc{}) throw ArithmeticFault{};
    return std::string_view(first, static_cast<std::size_t>(end - first));
  }
  // An exact tie, which the conversion would break to even: the exact expansion, rounded.
  ExactDecimal number(magnitude);
  number.roundTo(number.pointPos() + decimals);
  std::string text;
  const int intDigits = std::max(0, number.pointPos());
  for (int i = 0; i < intDigits; ++i)
    text += number.digit(i);
  if (intDigits == 0) text += '0';
  if (decimals > 0) text += '.';
  for (int i = 0; i < decimals; ++i)
    text += number.digit(number.pointPos() + i);
  if (text.size() > buffer.size()) throw ArithmeticFault{};
  std::copy(text.begin(), text.end(), first);
  return std::string_view(first, text.size());
}

void appendNumber(double value, int width, int decimals, bool point, char trailingSign,
                  std::string& out) {
  std::array<char, 400> buffer;
  const std::string_view text = roundedFixed(std::fabs(checked(value)), decimals, buffer);
  const std::size_t dot = std::min(text.find('.'), text.size());
  // A magnitude below 1 has no integer digits of its own.
  const std::string_view intPart = text.substr(0, dot) == "0" ? "" : text.substr(0, dot);
  const std::string_view fraction = dot < text.size() ? text.substr(dot + 1) : "";
  const bool isZero = intPart.empty() && fraction.find_first_not_of('0') == std::string::npos;
  // A value that rounds to zero prints without a sign.
  const bool negative = std::signbit(value) && !isZero;
  const bool leadingSign = negative && trailingSign == 0;
  const int intDigits = static_cast<int>(intPart.size());
  int used = intDigits + (leadingSign ? 1 : 0);
  // A value below 1 shows a 0 before the point only where a position is left for it.
  const bool zeroBeforePoint = intDigits == 0 && (!point || used < width);
  if (zeroBeforePoint) ++used;
  if (used > width) {
    out += '%';
  } else {
    out.append(width - used, ' ');
  }
  if (leadingSign) out += '-';
  if (zeroBeforePoint) out += '0';
  out += intPart;
  if (point) {
    out += '.';
    out += fraction;
  }
  if (trailingSign != 0) out += negative ? '-' : (trailingSign == '+' ? '+' : ' ');
}

int countRun(std::string_view text, std::size_t& i, char c) {
  int n = 0;
  while (i < text.size() && text[i] == c) {
    ++i;
    ++n;
  }
  return n;
}

}  // namespace

Template::Template(std::string_view text) {
  const auto piece = [](Kind kind) {
    Piece p{};
    p.kind = kind;
    return p;
  };
  std::string literal;
  const auto flushLiteral = [&] {
    if (literal.empty()) return;
    pieces_.push_back(piece(Kind::Literal));
    pieces_.back().literal = std::move(literal);
    literal.clear();
  };
  const auto at = [&](std::size_t i, char c) { return i < text.size() && text[i] == c; };

  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#' || (c == '.' && at(i + 1, '#'))) {
      flushLiteral();
      Piece field = piece(Kind::Number);
      field.width = countRun(text, i, '#');
      if (at(i, '.')) {
        ++i;
        field.point = true;
        field.decimals = countRun(text, i, '#');
      }
      if (at(i, '-') || at(i, '+')) field.trailingSign = text[i++];
      pieces_.push_back(std::move(field));
      continue;
    }
    if (c == '!') {
      flushLiteral();
      pieces_.push_back(piece(Kind::FirstChar));
      ++i;
      continue;
    }
    if (c == '\\') {
      std::size_t close = i + 1;
      countRun(text, close, ' ');
      if (at(close, '\\')) {
        flushLiteral();
        pieces_.push_back(piece(Kind::Text));
        pieces_.back().width = static_cast<int>(close - i + 1);
        i = close + 1;
        continue;
      }
    }
    literal += c;
    ++i;
  }
  flushLiteral();
  hasFields_ = std::any_of(pieces_.begin(), pieces_.end(),
                           [](const Piece& p) { return p.kind != Kind::Literal; });
}

void Template::appendField(const Piece& field, const Arg& arg, std::string& out) {
  if (arg.isText() != (field.kind != Kind::Number)) wrongKind();
  switch (field.kind) {
    case Kind::Number:
      appendNumber(arg.number(), field.width, field.decimals, field.point, field.trailingSign, out);
      break;
    case Kind::FirstChar:
      out += arg.text().empty() ? ' ' : arg.text().front();
      break;
    case Kind::Text: {
      const auto width = static_cast<std::size_t>(field.width);
      const auto shown = arg.text().substr(0, width);
      out += shown;
      out.append(width - shown.size(), ' ');
      break;
    }
    case Kind::Literal:
      break;
  }
}

void Template::render(std::span<const Arg> args, std::string& out) const {
  // Values for a template without fields would have nowhere to go.
  if (!hasFields_ && !args.empty()) wrongKind();
  const std::size_t start = out.size();
  try {
    std::size_t next = 0;
    do {
      for (const Piece& piece : pieces_) {
        if (piece.kind == Kind::Literal) {
          out += piece.literal;
        } else if (next == args.size()) {
          return;
        } else {
          appendField(piece, args[next++], out);
        }
      }
    } while (next < args.size());
  } catch (...) {
    out.resize(start);
    throw;
  }
}

std::string Template::operator()(std::initializer_list<Arg> args) const {
  std::string out;
  render(std::span<const Arg>(args.begin(), args.size()), out);
  return out;
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
