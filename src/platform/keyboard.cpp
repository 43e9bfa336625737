#include "platform/keyboard.hpp"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <readline/history.h>
#include <readline/readline.h>

namespace korvelin {

std::optional<std::string> StreamKeyboard::readLine(std::string_view) {
  if (!std::getline(in_, line_)) return std::nullopt;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
  return line_;
}

std::optional<char> StreamKeyboard::readKey() {
  auto line = readLine("");
  if (!line) return std::nullopt;
  return line->empty() ? '\r' : line->front();
}

std::optional<std::string> TerminalKeyboard::readLine(std::string_view prompt) {
  const std::string p(prompt);
  std::unique_ptr<char, decltype(&std::free)> typed(::readline(p.c_str()), &std::free);
  if (!typed) return std::nullopt;
  std::string line(typed.get());
  if (!line.empty()) ::add_history(typed.get());
  return line;
}

std::optional<char> TerminalKeyboard::readKey() {
  termios saved{};
  if (::tcgetattr(STDIN_FILENO, &saved) != 0) return std::nullopt;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char key = 0;
  const ssize_t n = ::read(STDIN_FILENO, &key, 1);
  // A key such as an arrow sends several bytes at once: the rest belongs to the same press.
  raw.c_cc[VMIN] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  for (char rest = 0; ::read(STDIN_FILENO, &rest, 1) == 1;) {
  }
  ::tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  if (n != 1) return std::nullopt;
  return key == '\n' ? '\r' : key;
}

}  // namespace korvelin
