#include "loop/command_frame.hpp"

#include <string>

#include "loop/command_table.hpp"

namespace korvelin {

void showFormatHelp(Session& s, int helpIndex) {
  if (helpIndex == 0) return;
  s.loop.formatHelpIndex = helpIndex;
  FormatHelpLine(s);
}

void reportInvalidData(Session& s) { s.invalidData(); }

// The message is longer than the 13 columns a reminder leaves free, so the reminder that
// follows gets a row of its own instead of overwriting it.
void reportUndefinedPoint(Session& s, const UndefinedPoint& u) {
  s.fail("POINT " + std::to_string(u.number) + " IS UNDEFINED");
  s.console.newLine();
  s.switchToKeyboard();
}

}  // namespace korvelin
