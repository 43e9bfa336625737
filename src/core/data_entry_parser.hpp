#pragma once

// The reading of one line of a data entry, without screen or keyboard: the line's fields in,
// the values they stand for (or the reason the line is refused) out.
//
// A line is a list of fields separated by commas. A line ending with "," goes on at the next
// line; a line ending with "/" (with or without a comma before it) ends the entry and asks
// for the command again. A field is a number, or a register reference: a field holding "A"
// stands for the angle register it names and takes three values (the degrees, then two zeros
// for the minutes and seconds), a field holding "D" for the distance register, one value. A
// leading "-" or "C" negates a field, a leading "+" is allowed. An entry holds at most 300
// values.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/precision.hpp"
#include "core/registers.hpp"
#include "platform/decimal_number.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

inline constexpr int kMostEntryValues = 300;

// The values of an entry, value i at [i], counted from 1.
using EntryValues = std::array<Real, kMostEntryValues + 1>;
// Beside each value, the whole number its field stands for when the field is digits alone
// (no sign, no point, no exponent), up to kMostPlainWhole; kNotPlainWhole, a negative
// number, for every other field. Where it is not kNotPlainWhole it equals the value.
using EntryWholes = std::array<int, kMostEntryValues + 1>;

enum class EntryRefusal {
  None,
  ExceedsLimit,  // the line would take the entry past kMostEntryValues values
  InvalidData,   // a register reference outside 0 to 99
};

// The message shown for a refused line.
std::string_view refusalMessage(EntryRefusal refusal);

struct EntryLine {
  EntryRefusal refusal = EntryRefusal::None;
  int count = 0;           // the values the entry holds with this line
  bool continued = false;  // the line ended with ",": the entry goes on at the next line
  bool repeat = false;     // the line ended with "/": the command is asked for again
  bool finite = true;      // every value the line adds is a finite number
  // The line's first field as typed (it views the line); nullopt for an empty line.
  std::optional<std::string_view> firstField;
};

// Reads `line` into values[held + 1] onwards and their whole numbers into wholes[held + 1]
// onwards, the entry holding `held` values before it. A refused line may have written past
// `held`, each value with its whole number; only the returned count says which values hold.
// An empty line (Enter) holds no field and ends the entry. (A string, whose closing null
// ends the last field's digits.)
EntryLine parseEntryLine(const std::string& line, const Registers& registers, EntryValues& values,
                         EntryWholes& wholes, int held);

// The values of an entry read in double precision whatever the kept precision, for the
// commands whose typed digits matter beyond single precision (scale factors).
using PreciseEntryValues = std::array<double, kMostEntryValues + 1>;

// parseEntryLine reading every number, and every register, in double precision.
EntryLine parseEntryLineInDouble(const std::string& line, const Registers& registers,
                                 PreciseEntryValues& values, int held);

// Rounds v to the nearest whole number, halves away from zero; nullopt when the result is
// not a finite number within lo..hi.
inline std::optional<int> roundedWhole(double v, int lo, int hi) {
  // At or beyond a whole step outside lo..hi, v rounds outside it too, and a NaN fails both
  // comparisons. Inside, v's whole part (toward zero) converts without overflow, and v less
  // it is exact: that fraction decides the rounding, a half going away from zero.
  if (!(v > lo - 1.0 && v < hi + 1.0)) return std::nullopt;
  const auto whole = static_cast<long long>(v);
  const double fraction = v - static_cast<double>(whole);
  const long long r = whole + (fraction >= 0.5 ? 1 : 0) - (fraction <= -0.5 ? 1 : 0);
  if (r < lo || r > hi) return std::nullopt;
  return static_cast<int>(r);
}

// The standard decimal reading of a field: blanks ignored, optional sign, digits with an
// optional point, optional exponent; reading stops at the first character that cannot
// continue the number, and text without a number gives 0. Rounded to the kept precision.
Real readNumber(std::string_view text);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
