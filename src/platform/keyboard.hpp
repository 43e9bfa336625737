#pragma once

// Where the surveyor's keystrokes come from: a terminal (line editing, histories, single key
// presses without echo) or a stream of lines (a pipe, a file, a test).

#include <filesystem>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include <readline/history.h>
#include <termios.h>

#include "platform/line_reader.hpp"
#include "platform/signals.hpp"

namespace korvelin {

// Which history the up arrow recalls at a prompt: the commands typed at "OPTION?", or the
// lines typed at the other prompts.
enum class LineHistory { Commands, Data };

// What a read does after a signal woke it: go on, go on after the screen was drawn afresh, or
// give up (Ctrl-C, or the program is to end).
enum class Wake { Resume, Redraw, Cancel };

// The key a key wait returns when Ctrl-C was its key press.
inline constexpr char kInterruptKey = '\x03';
// The key a key wait returns for Page Up (a terminal's escape sequence ESC [ 5 ~).
inline constexpr char kPageUpKey = '\x10';

class Keyboard {
 public:
  using WakeHandler = std::function<Wake()>;

  virtual ~Keyboard() = default;
  // Reads one typed line after showing `prompt`; nullopt at the end of the input. A read
  // given up after a signal returns what was typed so far, and cancelled() is then true.
  virtual std::optional<std::string> readLine(std::string_view prompt) = 0;
  // Waits for one key press; nullopt at the end of the input. Enter is '\r'; Ctrl-C, or a
  // wait given up after a signal, is kInterruptKey; Page Up is kPageUpKey.
  virtual std::optional<char> readKey() = 0;
  // True when the device itself shows the prompt and echoes the typed line (a terminal);
  // otherwise the console prints both, so that the screen reads the same.
  virtual bool echoes() const = 0;

  // Input is waiting, or its end is known: the next read returns at once.
  virtual bool inputWaiting() { return false; }
  // The terminal hung up (a read returned no byte, or failed): no more input will come, and
  // the end of the input is not the surveyor's.
  virtual bool hungUp() const { return false; }

  // The history the next readLine recalls and adds to.
  virtual void useHistory(LineHistory) {}
  // The last readLine was given up after a signal.
  virtual bool cancelled() const { return false; }
  // The signals that wake a read waiting for input, and what is called when one does.
  virtual void watchSignals(const SignalWatch&, const WakeHandler&) {}
  // The terminal's modes as they were found (before the process stops), and back again.
  virtual void suspend() {}
  virtual void resume() {}
  // The end of the session: history saved, terminal modes as they were found.
  virtual void close() {}
  // Waits at most `timeoutMs` for keys while no read takes them, and keeps what was typed for
  // the reads to come. Returns every key kept so far (none where keys cannot be looked at
  // before they are read); nullopt when the input is gone.
  virtual std::optional<std::string_view> awaitTypedAhead(int timeoutMs);
};

// Lines from a stream: each text line (platform/line_reader.hpp) is one typed line, and a
// line longer than the longest ends the input; a key press is a whole line, whose first
// character is the key (an empty line is Enter). Given the stream's file descriptor, a read
// that has to wait for input can be woken by a signal.
class StreamKeyboard final : public Keyboard {
 public:
  explicit StreamKeyboard(std::istream& in, int fd = -1) : in_(in), fd_(fd), lines_(*in.rdbuf()) {}
  std::optional<std::string> readLine(std::string_view prompt) override;
  std::optional<char> readKey() override;
  bool echoes() const override { return false; }
  bool inputWaiting() override;
  void watchSignals(const SignalWatch& signals, const WakeHandler& wake) override {
    signals_ = &signals;
    wake_ = wake;
  }

 private:
  // Waits until the stream has input; false when a signal gives the read up.
  bool awaitInput();

  std::istream& in_;
  int fd_;
  const SignalWatch* signals_ = nullptr;
  WakeHandler wake_;
  LineReader lines_;
};

// The terminal on standard input: GNU readline for lines (editing, and separate histories the
// up arrow recalls), single key presses without echo. While the program runs the terminal
// neither echoes nor collects lines, so that keys typed ahead wait unseen until a read takes
// them: a pasted block is read line by line, and a key wait takes one key press only.
class TerminalKeyboard final : public Keyboard {
 public:
  // `historyFile`: where the command history is kept between sessions (empty: nowhere).
  explicit TerminalKeyboard(std::filesystem::path historyFile);
  ~TerminalKeyboard() override;
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  std::optional<std::string> readLine(std::string_view prompt) override;
  std::optional<char> readKey() override;
  bool echoes() const override { return true; }
  void useHistory(LineHistory history) override { history_ = history; }
  bool cancelled() const override { return cancelled_; }
  bool hungUp() const override { return hungUp_; }
  void watchSignals(const SignalWatch& signals, const WakeHandler& wake) override {
    signals_ = &signals;
    wake_ = wake;
  }
  void suspend() override;
  void resume() override;
  void close() override;
  std::optional<std::string_view> awaitTypedAhead(int timeoutMs) override;

  // Readline's source of keys: the next byte typed, or Enter once a signal gives the line up.
  int nextLineByte();

 private:
  // One byte from the terminal, waiting at most `timeoutMs` (-1: no limit); nullopt when none
  // came, at the end of the input, or when a signal gives the read up (cancelRequested_).
  std::optional<unsigned char> readByte(int timeoutMs);
  void setModes(const termios& modes);

  std::filesystem::path historyFile_;
  std::string held_;  // keys typed while no read took them, for the next reads
  // Readline's one history list at a time (the history in loaded_) and the other one, set
  // aside; each holds at most 1000 lines.
  void selectHistory(LineHistory history);
  // The command history to historyFile_, which must not be empty.
  void saveCommandHistory() const;

  HISTORY_STATE setAside_{};
  LineHistory loaded_ = LineHistory::Commands;
  LineHistory history_ = LineHistory::Data;
  const SignalWatch* signals_ = nullptr;
  WakeHandler wake_;
  termios found_{};      // as the terminal was found
  termios session_{};    // while the program runs: no echo, no line collecting
  termios suspended_{};  // the modes in use when the process was stopped
  bool suspendedHere_ = false;
  bool haveModes_ = false;
  bool cancelRequested_ = false;
  bool cancelled_ = false;
  bool hungUp_ = false;
  bool closed_ = false;
};

// The file the command history is kept in: $XDG_STATE_HOME/korvelin/history, else
// ~/.korvelin_history; empty when neither variable is set.
std::filesystem::path commandHistoryFile();

}  // namespace korvelin
