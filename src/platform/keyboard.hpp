#pragma once

// Where the surveyor's keystrokes come from: a terminal (line editing, history, single key
// presses without echo) or a stream of lines (a pipe, a file, a test).

#include <istream>
#include <optional>
#include <string>
#include <string_view>

namespace korvelin {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Reads one typed line after showing `prompt`; nullopt at the end of the input.
  virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
  // Waits for one key press; nullopt at the end of the input. Enter is '\r'.
  virtual std::optional<char> readKey() = 0;
  // True when the device itself shows the prompt and echoes the typed line (a terminal);
  // otherwise the console prints both, so that the screen reads the same.
  virtual bool echoes() const = 0;
};

// Lines from a stream: each line is one typed line (a trailing CR is dropped); a key press
// is a whole line, whose first character is the key (an empty line is Enter).
class StreamKeyboard final : public Keyboard {
 public:
  explicit StreamKeyboard(std::istream& in) : in_(in) {}
  std::optional<std::string> readLine(std::string_view prompt) override;
  std::optional<char> readKey() override;
  bool echoes() const override { return false; }

 private:
  std::istream& in_;
  std::string line_;
};

// The terminal: GNU readline for lines (editing, and a history the up arrow recalls), raw
// mode without echo for key presses.
class TerminalKeyboard final : public Keyboard {
 public:
  std::optional<std::string> readLine(std::string_view prompt) override;
  std::optional<char> readKey() override;
  bool echoes() const override { return true; }
};

}  // namespace korvelin
