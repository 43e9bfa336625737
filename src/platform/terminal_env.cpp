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

// terminfo answers (char*)-1 for a name that is not a string capability.
bool hasString(const char* name) {
  const char* value = tigetstr(const_cast<char*>(name));
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// The capabilities of terminal `term` from its description; none without one.
TerminalTraits describedTraits(const std::string& term) {
  TerminalTraits traits{.cursorAddressing = false, .alternateScreen = false, .colour = false};
  if (term.empty() || term == "dumb") return traits;
  int status = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &status) != OK) return traits;
  traits.cursorAddressing = hasString("cup");
  traits.alternateScreen = hasString("smcup");
  traits.colour = tigetnum(const_cast<char*>("colors")) >= 8;
  del_curterm(cur_term);
  return traits;
}

}  // namespace

TerminalTraits terminalTraits() {
  TerminalTraits traits = describedTraits(environment("TERM"));
  traits.colour = traits.colour && environment("NO_COLOR").empty();
  traits.unicode = unicodeLocale();
  return traits;
}

WindowSize windowSize(int fd) {
  winsize ws{};
  if (::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return {};
  return WindowSize{ws.ws_col, ws.ws_row};
}

}  // namespace korvelin
