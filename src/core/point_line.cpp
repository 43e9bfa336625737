/*
 * Formats a stored point as one text row; the string-returning forms wrap the appending ones,
 * which print magnitudes and let a letter beside each carry the sign.
 */
#include "core/point_line.hpp"

#include <array>
#include <cmath>

#include "core/fixed_row.hpp"
#include "core/template.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

std::string PointLine(int p, Point at) {
  std::string line;
  AppendPointLine(line, p, at);
  return line;
}

std::string PointLine(const Template& form, int p, Point at) {
  std::string line;
  AppendPointLine(line, form, p, at);
  return line;
}

void AppendPointLine(std::string& out, int p, Point at) {
  using PointRow = FixedRow<"PT ### ########.### ! ########.### !">;
  // Taken from the signed values, since fabs drops the sign below: -12.5 prints as 12.500.
  const DirectionLetters letters = DirectionLettersOf(at.north, at.east);
  PointRow::render(out, p, std::fabs(at.north), letters.north, std::fabs(at.east), letters.east);
}

void AppendPointLine(std::string& out, const Template& form, int p, Point at) {
  const DirectionLetters letters = DirectionLettersOf(at.north, at.east);
  // Fields are filled by position, so this order is fixed; a form with fewer fields repeats for
  // the values left.
  const std::array<Arg, 5> args = {p, std::fabs(at.north), letters.north, std::fabs(at.east),
                                   letters.east};
  form.render(args, out);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
