#pragma once

// What the terminal on standard output can show, from the environment and the terminal
// description: cursor addressing, an alternate screen, colours, Unicode, and the window's size.

#include <string>

namespace korvelin {

// The value of environment variable `name`; empty when it is not set.
std::string environment(const char* name);

struct TerminalTraits {
  bool cursorAddressing = true;  // false: TERM=dumb or no cursor motion (line mode)
  bool alternateScreen = true;   // false: the description has no smcup
  bool colour = true;            // false: NO_COLOR is set, or fewer than 8 colours
  bool unicode = true;           // false: the locale's characters are not UTF-8
};

struct WindowSize {
  int columns = 80;
  int rows = 25;
};

// The traits of the terminal named by TERM in the current environment.
TerminalTraits terminalTraits();

// The size of the window of terminal `fd`; 80 x 25 when it cannot be asked.
WindowSize windowSize(int fd);

}  // namespace korvelin
