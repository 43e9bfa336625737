#include "core/data_entry_parser.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "core/precision.hpp"
#include "platform/decimal_number.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The fields of a line without the mark that ends it, and what that mark asks for.
struct LineShape {
  std::string_view fields;
  bool continued = false;
  bool repeat = false;
};

LineShape shapeOf(std::string_view line) {
  switch (line.back()) {
    case '/':
      line.remove_suffix(1);
      if (!line.empty() && line.back() == ',') line.remove_suffix(1);
      return {line, false, true};
    case ',':
      line.remove_suffix(1);
      return {line, true, false};
    default:
      return {line, false, false};
  }
}

// A register number is read as a number and rounded to the nearest slot; a number outside
// 0..99 before rounding names no register.
std::optional<int> registerNumber(std::string_view text) {
  const Real n = entryNumber<Real>(text, false);
  if (!(n >= 0 && n <= kHighestRegister)) return std::nullopt;
  return roundedWhole(n, 0, kHighestRegister);
}

// The register letters a field holds.
struct FieldMarks {
  bool angle = false;
  bool distance = false;
};

// Reads one field into values[count + 1] onwards, advancing count.
template <typename T>
EntryRefusal readField(std::string_view field, FieldMarks letters, const Registers& registers,
                       std::array<T, kMostEntryValues + 1>& values, int& count) {
  const char opening = field.empty() ? '\0' : field.front();
  const bool negated = opening == '-' || opening == 'C';
  const bool angle = letters.angle;
  const bool distance = letters.distance;

  // The limit counts an angle's three values for every field holding "A", even one read as a
  // distance reference because it holds "D" as well.
  if (count + (angle ? 3 : 1) > kMostEntryValues) return EntryRefusal::ExceedsLimit;
  if (!angle && !distance) {
    values[++count] = entryNumber<T>(field, opening == 'C');
    return EntryRefusal::None;
  }

  // The register number follows as many characters as the field has marks (its sign, "A"
  // and "D"), wherever in the field the letters stand.
  const size_t marks = (negated || opening == '+' ? 1 : 0) + (angle ? 1 : 0) + (distance ? 1 : 0);
  const auto r = registerNumber(field.substr(std::min(marks, field.size())));
  if (!r) return EntryRefusal::InvalidData;
  const T sign = negated ? -1 : 1;
  if (distance) {
    values[++count] = sign * static_cast<T>(registers.distance(*r));
  } else {
    const double degrees = registers.angle(*r);
    if constexpr (std::is_same_v<T, double>) {
      values[++count] = sign * degrees;
    } else {
      values[++count] = sign * saturatedKept(degrees);
    }
    values[++count] = 0;
    values[++count] = 0;
  }
  return EntryRefusal::None;
}

}  // namespace

std::string_view refusalMessage(EntryRefusal refusal) {
  switch (refusal) {
    case EntryRefusal::ExceedsLimit:
      return "DATA EXCEEDS LIMIT";
    case EntryRefusal::InvalidData:
      return "INVALID DATA";
    case EntryRefusal::None:
      break;
  }
  return {};
}

namespace {

// The fields of a line are followed by a character that is not a digit: the mark that ends
// them, or the string's closing null.
template <typename T>
EntryLine parseLine(const std::string& line, const Registers& registers,
                    std::array<T, kMostEntryValues + 1>& values, EntryWholes& wholes, int held) {
  EntryLine result;
  result.count = held;
  if (line.empty()) return result;

  const LineShape shape = shapeOf(line);
  result.continued = shape.continued;
  result.repeat = shape.repeat;
  const std::string_view fields = shape.fields;
  result.firstField = fields.substr(0, fields.find(','));
  const char* const end = fields.data() + fields.size();
  for (const char* from = fields.data();;) {
    // The usual field is read in one pass, its value (always finite) with its whole number;
    // any other, and one past the limit, is left to readField, which finds its end and its
    // register letters in another, and its values are looked at here.
    const auto next = static_cast<size_t>(result.count) + 1;
    const char* stop = result.count < kMostEntryValues
                           ? quickField(from, end, values[next], wholes[next])
                           : nullptr;
    if (stop != nullptr) {
      ++result.count;
    } else {
      FieldMarks marks;
      for (stop = from; stop != end && *stop != ','; ++stop) {
        marks.angle |= *stop == 'A';
        marks.distance |= *stop == 'D';
      }
      const EntryRefusal refusal =
          readField(std::string_view(from, static_cast<size_t>(stop - from)), marks, registers,
                    values, result.count);
      if (refusal != EntryRefusal::None) {
        result.refusal = refusal;
        return result;
      }
      for (size_t k = next; k <= static_cast<size_t>(result.count); ++k) {
        wholes[k] = kNotPlainWhole;
        result.finite = result.finite && std::isfinite(values[k]);
      }
    }
    if (stop == end) return result;
    from = stop + 1;
  }
}

}  // namespace

EntryLine parseEntryLine(const std::string& line, const Registers& registers, EntryValues& values,
                         EntryWholes& wholes, int held) {
  return parseLine(line, registers, values, wholes, held);
}

EntryLine parseEntryLineInDouble(const std::string& line, const Registers& registers,
                                 PreciseEntryValues& values, int held) {
  // The whole numbers are not asked for: the caller has them from the kept precision's entry.
  EntryWholes wholes;
  return parseLine(line, registers, values, wholes, held);
}

Real readNumber(std::string_view text) { return entryNumber<Real>(text, false); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
