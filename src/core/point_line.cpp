#include "core/point_line.hpp"

#include <cmath>

#include "core/template.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

std::string PointLine(int p, Point at) {
  static const Template kPointLine("PT ### ########.### ! ########.### !");
  return PointLine(kPointLine, p, at);
}

std::string PointLine(const Template& form, int p, Point at) {
  const DirectionLetters letters = DirectionLettersOf(at.north, at.east);
  return form({p, std::fabs(at.north), letters.north, std::fabs(at.east), letters.east});
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
