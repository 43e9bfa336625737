// The template renderer and the plain number form, fed arbitrary templates and values.
//
// Input: the template text up to the first line end, then 8-byte chunks, one per value: a
// double for a numeric field, or a text (length: the first byte mod 8, the next bytes) for a
// text field. Each rendered line is compared with an independent renderer written from the
// template rules; every double is also printed in the plain number form, in single and
// double precision, and compared with an independent printer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/fuzz_support.hpp"
#include "core/errors.hpp"
#include "core/plain_number.hpp"
#include "core/template.hpp"

using namespace korvelin;

namespace {

// The exact decimal digits of |v| (no leading zeros) and the position of the point:
// |v| = 0.d1d2d3... x 10^point. Empty digits for zero.
struct Digits {
  std::string digits;
  int point = 0;
};

Digits exactDigits(double v) {
  std::vector<char> text(1500);
  const int n = std::snprintf(text.data(), text.size(), "%.1100f", std::fabs(v));
  std::string all(text.data(), static_cast<std::size_t>(n));
  const std::size_t dot = all.find('.');
  Digits d;
  std::string joined = all.substr(0, dot) + all.substr(dot + 1);
  int point = static_cast<int>(dot);
  std::size_t first = joined.find_first_not_of('0');
  if (first == std::string::npos) return d;
  joined.erase(0, first);
  point -= static_cast<int>(first);
  joined.erase(joined.find_last_not_of('0') + 1);
  d.digits = joined;
  d.point = point;
  return d;
}

// Keeps `keep` digits, rounding half away from zero.
Digits roundDigits(Digits d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return d;
  if (keep < 0) return Digits{};
  const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
  d.digits.resize(static_cast<std::size_t>(keep));
  if (up) {
    int i = keep - 1;
    for (; i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9'; --i)
      d.digits[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<std::size_t>(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      d.digits.resize(std::max(1, keep));
      ++d.point;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  if (d.digits.empty()) d.point = 0;
  return d;
}

char digitAt(const Digits& d, int i) {
  return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<std::size_t>(i)]
                                                         : '0';
}

struct Field {
  enum Kind { Literal, Number, First, Text } kind;
  std::string literal;
  int width = 0;
  int decimals = 0;
  bool point = false;
  char sign = 0;
};

std::vector<Field> parseTemplate(const std::string& t) {
  std::vector<Field> out;
  auto literal = [&](char c) {
    if (out.empty() || out.back().kind != Field::Literal) out.push_back(Field{Field::Literal, {}});
    out.back().literal += c;
  };
  std::size_t i = 0;
  while (i < t.size()) {
    const char c = t[i];
    if (c == '#' || (c == '.' && i + 1 < t.size() && t[i + 1] == '#')) {
      Field f{Field::Number, {}};
      while (i < t.size() && t[i] == '#') {
        ++f.width;
        ++i;
      }
      if (i < t.size() && t[i] == '.') {
        f.point = true;
        ++i;
        while (i < t.size() && t[i] == '#') {
          ++f.decimals;
          ++i;
        }
      }
      if (i < t.size() && (t[i] == '-' || t[i] == '+')) f.sign = t[i++];
      out.push_back(f);
    } else if (c == '!') {
      out.push_back(Field{Field::First, {}});
      ++i;
    } else if (c == '\\') {
      std::size_t j = i + 1;
      while (j < t.size() && t[j] == ' ')
        ++j;
      if (j < t.size() && t[j] == '\\') {
        Field f{Field::Text, {}};
        f.width = static_cast<int>(j - i + 1);
        out.push_back(f);
        i = j + 1;
      } else {
        literal(c);
        ++i;
      }
    } else {
      literal(c);
      ++i;
    }
  }
  return out;
}

std::string renderNumber(const Field& f, double v) {
  const Digits d = roundDigits(exactDigits(v), exactDigits(v).point + f.decimals);
  const bool negative = std::signbit(v) && !d.digits.empty();
  const int intDigits = std::max(0, d.point);
  const bool leadingSign = negative && f.sign == 0;
  int used = intDigits + (leadingSign ? 1 : 0);
  const bool zero = intDigits == 0 && (!f.point || used < f.width);
  if (zero) ++used;
  std::string s = used > f.width ? "%" : std::string(static_cast<std::size_t>(f.width - used), ' ');
  if (leadingSign) s += '-';
  if (zero) s += '0';
  for (int i = 0; i < intDigits; ++i)
    s += digitAt(d, i);
  if (f.point) {
    s += '.';
    for (int i = 0; i < f.decimals; ++i)
      s += digitAt(d, d.point + i);
  }
  if (f.sign != 0) s += negative ? '-' : (f.sign == '+' ? '+' : ' ');
  return s;
}

struct Value {
  bool text = false;
  double number = 0;
  std::string str;
};

std::string renderReference(const std::vector<Field>& fields, const std::vector<Value>& values) {
  std::string out;
  std::size_t next = 0;
  do {
    for (const Field& f : fields) {
      if (f.kind == Field::Literal) {
        out += f.literal;
        continue;
      }
      if (next == values.size()) return out;
      const Value& v = values[next++];
      if (f.kind == Field::Number) {
        out += renderNumber(f, v.number);
      } else if (f.kind == Field::First) {
        out += v.str.empty() ? ' ' : v.str[0];
      } else {
        const std::string shown = v.str.substr(0, static_cast<std::size_t>(f.width));
        out += shown + std::string(static_cast<std::size_t>(f.width) - shown.size(), ' ');
      }
    }
  } while (next < values.size());
  return out;
}

// The digits and point of a p-digit decimal M x 10^(exponent - p + 1), M of p digits.
Digits decimalOf(long long m, int exponent, int p) {
  Digits d;
  d.digits = std::to_string(m);
  // A carry (9.99 + 1 unit) gives one digit more: the point moves with it.
  d.point = exponent + 1 + static_cast<int>(d.digits.size()) - p;
  while (!d.digits.empty() && d.digits.back() == '0')
    d.digits.pop_back();
  return d;
}

bool readsBack(long long m, int exponent, int p, double v) {
  const std::string text = std::to_string(m) + "e" + std::to_string(exponent - p + 1);
  return std::strtod(text.c_str(), nullptr) == v;
}

// The shortest digits that read back as v, when there are at most `significant` of them
// (the nearest such decimal; beside a power of two the nearest one may not read back while
// its upper neighbour does); otherwise v's exact value rounded half away from zero to
// `significant` digits.
Digits plainDigitsOf(double v, int significant) {
  v = std::fabs(v);
  if (v == 0) return Digits{};
  for (int p = 1; p <= significant; ++p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*e", p - 1, v);
    const char* e = std::strchr(text, 'e');
    std::string mantissa;
    for (const char* c = text; c < e; ++c) {
      if (*c != '.') mantissa += *c;
    }
    const long long m = std::stoll(mantissa);
    const int exponent = std::atoi(e + 1);
    for (const long long candidate : {m, m + 1, m - 1}) {
      if (candidate > 0 && readsBack(candidate, exponent, p, v)) {
        return decimalOf(candidate, exponent, p);
      }
    }
  }
  return roundDigits(exactDigits(v), significant);
}

std::string plainReference(double v, int significant) {
  const Digits d = plainDigitsOf(v, significant);
  if (d.digits.empty()) return " 0 ";
  std::string s(1, std::signbit(v) ? '-' : ' ');
  const int size = static_cast<int>(d.digits.size());
  if (d.point > 0 && d.point <= significant) {
    s += d.digits.substr(0, static_cast<std::size_t>(std::min(d.point, size)));
    s += std::string(static_cast<std::size_t>(std::max(0, d.point - size)), '0');
    if (size > d.point) s += "." + d.digits.substr(static_cast<std::size_t>(d.point));
  } else if (d.point <= 0 && size - d.point <= significant) {
    s += "." + std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
  } else {
    s += d.digits[0];
    if (size > 1) s += "." + d.digits.substr(1);
    const int exponent = d.point - 1;
    char e[16];
    std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += e;
  }
  return s + " ";
}

void checkPlain(double v) {
  for (const auto& [precision, significant] :
       {std::pair{Precision::Single, 7}, std::pair{Precision::Double, 16}}) {
    double shown = v;
    if (precision == Precision::Single) {
      if (!(std::fabs(v) <= 3.4028234663852886e38)) continue;
      shown = static_cast<float>(v);
    }
    const std::string got = plainNumber(shown, precision);
    const std::string want = plainReference(shown, significant);
    if (got != want) {
      fuzz::finding("plain number of " + std::to_string(shown) + ": \"" + got + "\", expected \"" +
                    want + "\"");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  if (end == std::string_view::npos || end > 200) return -1;
  const std::string text(input.substr(0, end));
  const std::vector<Field> fields = parseTemplate(text);

  std::vector<Value> values;
  std::vector<const Field*> fillable;
  for (const Field& f : fields) {
    if (f.kind != Field::Literal) fillable.push_back(&f);
  }
  for (std::size_t at = end + 1; at + 8 <= size; at += 8) {
    if (fillable.empty() || values.size() == 64) break;
    const Field& f = *fillable[values.size() % fillable.size()];
    Value v;
    if (f.kind == Field::Number) {
      std::memcpy(&v.number, data + at, sizeof v.number);
      if (std::isnan(v.number) || std::isinf(v.number)) {
        // A value that is not finite is refused as a whole: nothing is rendered.
        try {
          static const Template t("##.##");
          std::string out = "kept";
          const Arg a(v.number);
          t.render(std::span<const Arg>(&a, 1), out);
          fuzz::finding("a number that is not finite was rendered");
        } catch (const ArithmeticFault&) {
        }
        try {
          (void)plainNumber(v.number, Precision::Double);
          fuzz::finding("a number that is not finite was printed plain");
        } catch (const ArithmeticFault&) {
        }
        continue;
      }
      checkPlain(v.number);
    } else {
      v.text = true;
      const std::size_t length = data[at] % 8;
      v.str.assign(reinterpret_cast<const char*>(data) + at + 1, length);
    }
    values.push_back(std::move(v));
  }
  if (fillable.empty() && !values.empty()) return 0;

  std::vector<Arg> args;
  for (const Value& v : values)
    args.push_back(v.text ? Arg(std::string_view(v.str)) : Arg(v.number));
  const Template t(text);
  std::string got;
  const std::string want = renderReference(fields, values);
  try {
    t.render(args, got);
  } catch (const ArithmeticFault&) {
    // The renderer keeps a number's digits in a buffer of 400 characters: a number that
    // needs more (a value near 1E308 in a field of many decimals, which no template of the
    // calculator has) is refused as a whole instead.
    bool overlong = false;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const Field& f = *fillable[i % fillable.size()];
      if (f.kind == Field::Number &&
          std::max(0, exactDigits(values[i].number).point) + 1 + f.decimals >= 400) {
        overlong = true;
      }
    }
    if (!overlong) fuzz::finding("template \"" + text + "\" refused a number it can hold");
    return 0;
  }
  if (got != want) {
    fuzz::finding("template \"" + text + "\" rendered \"" + got + "\", expected \"" + want + "\"");
  }

  // A value of the wrong kind for its field is a fault of the calling code: it is refused
  // with an exception and leaves the line as it was.
  if (!fillable.empty()) {
    const Arg wrong = fillable[0]->kind == Field::Number ? Arg("X") : Arg(1.0);
    std::string out = "kept";
    try {
      t.render(std::span<const Arg>(&wrong, 1), out);
      fuzz::finding("a value of the wrong kind was rendered");
    } catch (const std::invalid_argument&) {
      if (out != "kept") fuzz::finding("a refused line changed the output");
    }
  }
  return 0;
}
