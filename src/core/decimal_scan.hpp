#pragma once

// The quick way to read a number of a data entry: one pass over the field's characters, and
// the value worked out exactly in double arithmetic where that is sure to give the correctly
// rounded result; elsewhere the caller falls back on the standard conversion (strtof,
// strtod), which is always correct but slow.

#include <optional>
#include <string_view>

#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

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

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
