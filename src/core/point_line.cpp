#include "core/point_line.hpp"

#include <array>
#include <cmath>

#include "core/template.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

const Template& pointLineForm() {
  static const Template kPointLine("PT ### ########.### ! ########.### !");
  return kPointLine;
}

}  // namespace

std::string PointLine(int p, Point at) { return PointLine(pointLineForm(), p, at); }

std::string PointLine(const Template& form, int p, Point at) {
  std::string line;
  AppendPointLine(line, form, p, at);
  return line;
}

void AppendPointLine(std::string& out, int p, Point at) {
  AppendPointLine(out, pointLineForm(), p, at);
}

void AppendPointLine(std::string& out, const Template& form, int p, Point at) {
  const DirectionLetters letters = DirectionLettersOf(at.north, at.east);
  const std::array<Arg, 5> args = {p, std::fabs(at.north), letters.north, std::fabs(at.east),
                                   letters.east};
  form.render(args, out);
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
