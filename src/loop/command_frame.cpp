#include "loop/command_frame.hpp"

#include <string>

#include "loop/command_table.hpp"

namespace korvelin {

void showFormatHelp(Session& s, int helpIndex) {
  if (helpIndex == 0) return;
  s.loop.formatHelpIndex = helpIndex;
  FormatHelpLine(s);
}

void reportUndefinedPoint(Session& s, const UndefinedPoint& u, bool asksAgain) {
  s.fail("POINT " + std::to_string(u.number) + " IS UNDEFINED");
  if (asksAgain) s.console.newLine();
  s.switchToKeyboard();
}

}  // namespace korvelin
