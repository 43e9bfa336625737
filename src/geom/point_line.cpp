/*
 * Fills one fixed template with a point's number and coordinates and prints it as a console line.
 */
#include "geom/point_line.hpp"

#include <cmath>
#include <string>

#include "geom/format.hpp"
#include "platform/console.hpp"

namespace korvelin {

void PrintPointLine(Console& console, int p, Point at) {
  static const Template kPointLine("PT ### ########.### ! ########.### !");
  // Taken from the signed values, since fabs below drops the sign.
  const DirectionLetters letters = DirectionLettersOf(at.north, at.east);
  console.printLine(
      kPointLine({p, std::fabs(at.north), letters.north, std::fabs(at.east), letters.east}));
}

}  // namespace korvelin
