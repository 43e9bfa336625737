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

void reportUndefinedPoint(Session& s, const UndefinedPoint& u, OnInvalid next) {
  s.fail("POINT " + std::to_string(u.number) + " IS UNDEFINED");
  if (next == OnInvalid::AskAgain) s.console.newLine();
  s.switchToKeyboard();
}

}  // namespace korvelin
