#include "platform/terminal_env.hpp"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

// The terminal description library's header defines many short macros: it comes last.
#include <curses.h>
#include <term.h>

namespace korvelin {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

namespace {

// The locale's character set is UTF-8: the first of LC_ALL, LC_CTYPE and LANG that is set
// names the locale.
bool unicodeLocale() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    locale = environment(name);
    if (!locale.empty()) break;
  }
  std::string lower;
  for (char c : locale) {
    if (c != '-') lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return lower.find("utf8") != std::string::npos;
}

bool hasCursorAddressing(const std::string& term) {
  if (term.empty() || term == "dumb") return false;
  int status = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) return false;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  // terminfo answers (char*)-1 for a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const bool addressing = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressing;
}

}  // namespace

TerminalTraits terminalTraits() {
  TerminalTraits traits;
  traits.cursorAddressing = hasCursorAddressing(environment("TERM"));
  traits.colour = environment("NO_COLOR").empty();
  traits.unicode = unicodeLocale();
  return traits;
}

WindowSize windowSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return WindowSize{ws.ws_col, ws.ws_row};
}

}  // namespace korvelin
