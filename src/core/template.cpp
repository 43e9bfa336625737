#include "core/template.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "core/errors.hpp"
#include "core/exact_decimal.hpp"

namespace korvelin {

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
[[gnu::always_inline]] inline std::optional<std::uint64_t> scaledRounded(double magnitude,
                                                                         int decimals) {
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
// ("123.456", "0.500", "12"), where scaledRounded cannot: the conversion rounds the exact
// binary value correctly but breaks exact ties to even, so an exact tie is rounded from the
// exact expansion instead.
std::string_view roundedFixed(double magnitude, int decimals, std::array<char, 400>& buffer) {
  char* const first = buffer.data();
  char* const last = buffer.data() + buffer.size();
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

// Pairs of decimal digits, "00" to "99", for writing two digits at a time.
constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Writes the decimal digits of v > 0 so that they end just before `end`; returns the first.
char* digitsBefore(std::uint64_t v, char* end) {
  while (v >= 100) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(v % 100) * 2], 2);
    v /= 100;
  }
  if (v >= 10) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[static_cast<std::size_t>(v) * 2], 2);
  } else {
    *--end = static_cast<char>('0' + v);
  }
  return end;
}

constexpr std::array<std::uint64_t, kFastWidth + 1> kPowersOfTenUpTo19 = [] {
  std::array<std::uint64_t, kFastWidth + 1> powers{};
  std::uint64_t p = 1;
  for (auto& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();
// The places after the point, 0 to 3 of them, zeros first.
void writePlaces(std::uint64_t places, int decimals, char* first) {
  switch (decimals) {
    case 1:
      first[0] = static_cast<char>('0' + places);
      break;
    case 2:
      std::memcpy(first, &kDigitPairs[static_cast<std::size_t>(places) * 2], 2);
      break;
    case 3:
      first[0] = static_cast<char>('0' + places / 100);
      std::memcpy(first + 1, &kDigitPairs[static_cast<std::size_t>(places % 100) * 2], 2);
      break;
    default:
      break;
  }
}

// The magnitude rounded half away from zero to `decimals` places in fixed notation, as
// roundedFixed writes it, from the scaled integer where there is one (a number wider than its
// field takes this way).
std::string_view fixedText(double magnitude, int decimals, std::array<char, 400>& buffer) {
  const auto scaled = scaledRounded(magnitude, decimals);
  if (!scaled) return roundedFixed(magnitude, decimals, buffer);
  const std::uint64_t unit = kPowersOfTen[static_cast<std::size_t>(decimals)];
  char* const end = buffer.data() + buffer.size();
  char* first = end;
  if (decimals > 0) {
    first -= decimals;
    writePlaces(*scaled % unit, decimals, first);
    *--first = '.';
  }
  first = digitsBefore(*scaled / unit, first);
  return std::string_view(first, static_cast<std::size_t>(end - first));
}

// Where the parts of a number go in its field: what comes before the digits, and whether
// the value shows a sign at all.
struct NumberLayout {
  bool overflow = false;  // the digits need more positions than the field has: "%" first
  std::size_t pad = 0;    // blanks before the digits
  bool negative = false;  // a value that rounds to zero prints without a sign
  bool leadingSign = false;
  bool zeroBeforePoint = false;
};

NumberLayout layoutOf(int width, bool point, char trailingSign, int wholeDigits, bool zero,
                      bool signBit) {
  NumberLayout layout;
  layout.negative = signBit && !zero;
  layout.leadingSign = layout.negative && trailingSign == 0;
  int used = wholeDigits + (layout.leadingSign ? 1 : 0);
  // A value below 1 shows a 0 before the point only where a position is left for it.
  layout.zeroBeforePoint = wholeDigits == 0 && (!point || used < width);
  if (layout.zeroBeforePoint) ++used;
  layout.overflow = used > width;
  layout.pad = layout.overflow ? 0 : static_cast<std::size_t>(width - used);
  return layout;
}

char* writeLead(char* o, const NumberLayout& layout) {
  if (layout.overflow) *o++ = '%';
  o = std::fill_n(o, layout.pad, ' ');
  if (layout.leadingSign) *o++ = '-';
  if (layout.zeroBeforePoint) *o++ = '0';
  return o;
}

char* writeTrailingSign(char* o, const NumberLayout& layout, char trailingSign) {
  if (trailingSign != 0) *o++ = layout.negative ? '-' : (trailingSign == '+' ? '+' : ' ');
  return o;
}

}  // namespace

bool writeNumberSlot(const FormPiece& field, double value, char* slot) {
  if (field.width > kFastWidth || !std::isfinite(value)) return false;
  const auto scaled = scaledRounded(std::fabs(value), field.decimals);
  if (!scaled) return false;
  std::uint64_t whole = *scaled;
  std::uint64_t places = 0;
  switch (field.decimals) {  // division by constants, not by a power chosen at run time
    case 1:
      places = whole % 10;
      whole /= 10;
      break;
    case 2:
      places = whole % 100;
      whole /= 100;
      break;
    case 3:
      places = whole % 1000;
      whole /= 1000;
      break;
    default:
      break;
  }
  if (whole >= kPowersOfTenUpTo19[static_cast<std::size_t>(field.width)]) return false;
  char* const end = slot + field.width;
  if (field.point) writePlaces(places, field.decimals, end + 1);  // the image holds the point
  if (!std::signbit(value) && whole < kSmallWholes && field.width >= 4) {
    // A value that is not negative below 10000, its 0 before the point included: no sign, and
    // the blank image already holds the trailing sign it shows.
    std::memcpy(end - 4, &kSmallWholeFields[static_cast<std::size_t>(whole) * 4], 4);
    return true;
  }
  char* first = whole == 0 ? end : digitsBefore(whole, end);
  const NumberLayout layout =
      layoutOf(field.width, field.point, field.trailingSign, static_cast<int>(end - first),
               *scaled == 0, std::signbit(value));
  if (layout.overflow) return false;
  if (layout.zeroBeforePoint) *--first = '0';
  if (layout.leadingSign) *--first = '-';
  writeTrailingSign(end + (field.point ? 1 : 0) + field.decimals, layout, field.trailingSign);
  return true;
}

std::size_t Template::writeNumberInGeneral(const FormPiece& field, double value, std::string& out,
                                           std::size_t at) {
  std::array<char, 400> buffer;
  const std::string_view text = fixedText(std::fabs(value), field.decimals, buffer);
  const std::size_t dot = std::min(text.find('.'), text.size());
  // A magnitude below 1 has no whole digits of its own.
  const std::string_view whole = text.substr(0, dot) == "0" ? "" : text.substr(0, dot);
  const std::string_view places = dot < text.size() ? text.substr(dot + 1) : "";
  const bool zero = whole.empty() && places.find_first_not_of('0') == std::string_view::npos;
  const NumberLayout layout = layoutOf(field.width, field.point, field.trailingSign,
                                       static_cast<int>(whole.size()), zero, std::signbit(value));
  // Room for "%" or the blanks, a sign, a 0, a point and a trailing sign besides the text.
  out.resize(out.size() + layout.pad + text.size() + 5);
  char* o = writeLead(out.data() + at, layout);
  o = std::copy(whole.begin(), whole.end(), o);
  if (field.point) {
    *o++ = '.';
    o = std::copy(places.begin(), places.end(), o);
  }
  o = writeTrailingSign(o, layout, field.trailingSign);
  return static_cast<std::size_t>(o - out.data());
}

Template::Template(std::string_view text) : pieces_(parseForm(text)), image_(text) {
  for (const FormPiece& p : pieces_) {
    if (p.kind == PieceKind::Literal) continue;
    fields_.push_back(p);
    writeBlankSlot(p, image_.data() + p.begin);
  }
}

std::size_t Template::writeField(const FormPiece& field, const Arg& arg, std::string& out,
                                 std::size_t at) {
  if (arg.isText() != (field.kind != PieceKind::Number)) wrongKind();
  char* const slot = out.data() + at;
  writeBlankSlot(field, slot);
  if (field.kind != PieceKind::Number) {
    writeTextSlot(field, arg.text(), slot);
  } else if (!writeNumberSlot(field, checked(arg.number()), slot)) {
    return writeNumberInGeneral(field, arg.number(), out, at);
  }
  return at + field.size;
}

bool Template::renderUsual(std::span<const Arg> args, std::string& out) const {
  if (fields_.empty() || args.size() != fields_.size()) return false;
  const std::size_t start = out.size();
  out.append(image_);
  char* const line = out.data() + start;
  const Arg* arg = args.data();
  for (const FormPiece& field : fields_) {
    char* const at = line + field.begin;
    bool written = arg->isText() == (field.kind != PieceKind::Number);
    if (written) {
      switch (field.form) {
        case SlotForm::Whole4:
        case SlotForm::Whole3:
          written = writeWholeSlot(field, arg->number(), at);
          break;
        case SlotForm::Number:
          written = writeNumberSlot(field, arg->number(), at);
          break;
        case SlotForm::FirstChar:
        case SlotForm::Text:
          writeTextSlot(field, arg->text(), at);
          break;
      }
    }
    if (!written) {
      out.resize(start);
      return false;
    }
    ++arg;
  }
  return true;
}

void Template::renderInGeneral(std::span<const Arg> args, std::string& out) const {
  // Values for a template without fields would have nowhere to go.
  if (fields_.empty() && !args.empty()) wrongKind();
  const std::size_t start = out.size();
  try {
    std::size_t next = 0;
    do {
      // Each pass writes into room made for it at once: the literals and every field at its
      // widest in the usual case (a number outside it makes more room for itself).
      std::size_t at = out.size();
      out.resize(at + image_.size());
      for (const FormPiece& piece : pieces_) {
        if (piece.kind == PieceKind::Literal) {
          std::memcpy(out.data() + at, image_.data() + piece.begin, piece.size);
          at += piece.size;
        } else if (next == args.size()) {
          break;
        } else {
          at = writeField(piece, args[next++], out, at);
        }
      }
      out.resize(at);
    } while (next < args.size());
  } catch (...) {
    out.resize(start);
    throw;
  }
}

void Template::render(std::span<const Arg> args, std::string& out) const {
  if (!renderUsual(args, out)) renderInGeneral(args, out);
}

std::string Template::operator()(std::initializer_list<Arg> args) const {
  std::string out;
  render(std::span<const Arg>(args.begin(), args.size()), out);
  return out;
}

}  // namespace korvelin
