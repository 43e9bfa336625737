/*
 * Prints the message before the optional blank row, so a reminder written one row above the cursor
 * misses it.
 */
#include "loop/command_frame.hpp"

#include <string>

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void reportUndefinedPoint(Session& s, const UndefinedPoint& u, bool leaveRow) {
  s.fail("POINT " + std::to_string(u.number) + " IS UNDEFINED");
  if (leaveRow) s.console.newLine();
  s.switchToKeyboard();
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
