#pragma once

// The text console: an 80 x 25 screen model kept in every mode, written through to a terminal
// with ANSI escapes (terminal mode) or, row by row as rows are finished, as plain text (plain
// mode: pipes, batch reports, transcript tests).

#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/keyboard.hpp"
#include "platform/screen.hpp"

namespace korvelin {

class Console {
 public:
  enum class Mode { Terminal, Plain };

  Console(Keyboard& keyboard, std::ostream& out, Mode mode);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void print(std::string_view text);
  void newLine();
  void printLine(std::string_view text) {
    print(text);
    newLine();
  }
  // Rows and columns count from 1.
  void moveTo(int row, int column);
  void moveToColumn(int column) { moveTo(row(), column); }
  void setAttr(Attr attr);
  void bell();
  void clear();

  int row() const { return screen_.row(); }
  int column() const { return screen_.column(); }
  const Screen& screen() const { return screen_; }

  // Shows `prompt` and reads one line; the prompt and the line stand on the screen as typed,
  // and the cursor goes to the start of the next row. nullopt at the end of the input.
  std::optional<std::string> readLine(std::string_view prompt);
  // Waits for a key press; nothing is shown. nullopt at the end of the input.
  std::optional<char> waitKey();

  bool isTerminal() const { return mode_ == Mode::Terminal; }
  // The terminal's own stream, for pictures drawn outside the text screen.
  std::ostream& terminalStream() { return out_; }
  // Plain mode: writes the rows still on the screen. Called once, at the end of the run.
  void finish();
  // The error number of the first write to the output that failed; 0 while none has. Once a
  // write has failed the keyboard input reads as ended, so that the session stops.
  int writeError() const { return writeError_; }

 private:
  void emitAttr();
  // Flushes the output; false once a write has failed.
  bool flushed();
  // Notes the reason of a failed write, while errno still holds it.
  void noteWriteError();

  std::ostream& out_;
  Keyboard& keyboard_;
  Mode mode_;
  Attr attr_ = Attr::Default;
  Screen screen_;
  bool finished_ = false;
  int writeError_ = 0;
};

}  // namespace korvelin
