#pragma once

// The text console: an 80 x 25 screen model kept in every mode, written through to a terminal
// with ANSI escapes (terminal mode), as lines without escapes to a terminal that cannot move
// its cursor (line mode), or, row by row as rows are finished, as plain text (plain mode:
// pipes, batch reports, transcript tests). A batch report's buffer holds the screen's rows
// itself whenever it can (platform/screen.hpp).

#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.hpp"
#include "platform/report_output.hpp"
#include "platform/screen.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_env.hpp"

namespace korvelin {

// A keyboard read was cancelled with Ctrl-C.
struct InputCancelled {};

// A signal asks the program to end (SIGTERM, SIGHUP, SIGQUIT, SIGINT without a terminal keyboard).
// It is raised at a safe point and ends the program through Console::exitAfterSignal.
struct SignalExit {
  int signal;
};

class Console {
 public:
  enum class Mode { Terminal, Line, Plain };

  Console(Keyboard& keyboard, std::ostream& out, Mode mode, TerminalTraits traits = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Plain mode first, with nothing to do but the screen's: a report's rows cost least.
  void print(std::string_view text) {
    if (mode_ == Mode::Plain) return screen_.put(text, attr_);
    printShown(text);
  }
  void newLine() {
    if (mode_ == Mode::Plain) return screen_.newLine();
    newLineShown();
  }
  void printLine(std::string_view text) {
    print(text);
    newLine();
  }
  // printLine of each row of `rows`: row k is the text up to ends[k], from the end of the
  // row before it (a command's rows rendered into one string).
  void printLines(std::string_view rows, std::span<const std::size_t> ends);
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
  // Ctrl-C raises InputCancelled. A safe point.
  std::optional<std::string> readLine(std::string_view prompt,
                                      LineHistory history = LineHistory::Data);
  // Waits for a key press; nothing is shown. nullopt at the end of the input; Ctrl-C is the
  // key kInterruptKey. A safe point.
  std::optional<char> waitKey();

  // Everything printed so far is sent to the output now.
  void showOutput() { flushed(); }
  // Input is waiting, or its end is known: the next read does not wait (never said of a
  // terminal, whose reads always commit first).
  bool inputWaiting() { return keyboard_.inputWaiting(); }

  // Terminal mode: pictures are shown on the terminal.
  bool isTerminal() const { return mode_ == Mode::Terminal; }
  // The terminal shows Unicode characters.
  bool unicode() const { return traits_.unicode; }
  // Shows rows of text on the terminal's alternate screen in place of the text screen, until
  // hidePicture(); the text screen waits underneath.
  void showPicture(std::vector<std::string> rows);
  void hidePicture();

  // Signals are acted on at the safe points from now on.
  void watchSignals(SignalWatch& signals);
  // Called at the safe point where a signal ends the program, before anything is undone.
  void setBeforeSignalExit(std::function<void()> hook) { beforeSignalExit_ = std::move(hook); }
  // A safe point: a stop, a continue or a resize is dealt with (a window too small waits
  // until it is large enough), and a signal that ends the program raises SignalExit.
  void safePoint();
  // True once after each Ctrl-C.
  bool takeInterrupt();
  // Ctrl-C, Ctrl-D or a line STOP was typed while the window was too small: the session is to
  // end as at the end of the input, and every read from now on meets that end.
  bool quitTyped() const;
  // The one way out after a signal: the screen and the terminal left as they were found,
  // write errors ignored, exit status 128 + n.
  [[noreturn]] void exitAfterSignal(int signal);

  // The end of the run: plain mode writes the rows still on the screen; a terminal gets its
  // modes back with the cursor on a fresh line below the last row used. Called once.
  void finish();
  // The error number of the first write to the output that failed; 0 while none has. Once a
  // write has failed the keyboard input reads as ended, so that the session stops.
  int writeError() const { return writeError_; }

 private:
  // Plain mode: the screen's finished rows go straight to the output stream's buffer, with
  // a direct call when that is a batch report's buffer.
  class RowWriter final : public Screen::RowSink {
   public:
    explicit RowWriter(Console& console);
    void takeRow(std::string_view line) override {
      if (report_ == nullptr || !report_->append(line)) takeRowSlowly(line);
    }
    // The stream fails, with the reason noted.
    void writeFailed() override;
    // The batch report's buffer, or nullptr for any other stream.
    ReportOutputBuffer* report() const { return report_; }

   private:
    // Any other stream, and a write that failed.
    void takeRowSlowly(std::string_view line);

    Console& console_;
    ReportOutputBuffer* report_;
  };

  // Terminal and line mode.
  void printShown(std::string_view text);
  void newLineShown();
  void emit(std::string_view text);
  void emitAttr();
  void emitCursor(int row, int column);
  void emitLineFeed(int row);
  void emitScrollRegion();
  // The terminal's row of screen row `row`; below 1 for the top row a short window hides.
  int shownRow(int row) const;
  void paintBlankRow();
  void paintScreen();
  void drawRow(int row);
  void enterPicture();
  void leavePicture();
  // Line mode: ends the written line unless it is empty.
  void endWrittenLine();
  // Line mode: brings the written line to the screen's cursor.
  void syncLine();
  void printLineMode(std::string_view text);
  // Acts on the recorded stop, continue and resize events; true when the screen was drawn
  // afresh. Returns early when the program is to end or Ctrl-C waits.
  bool serviceSignals();
  void checkEnding();
  Wake onWake();
  void suspend();
  // Terminal mode: the terminal as it was found, the cursor below the last row used.
  void leaveTerminal();
  void setUpTerminal();
  void fitWindow();
  void repaint();
  // The text screen from the model, whatever picture is shown.
  void drawTextScreen();
  void drawPicture();
  void showTooSmall();
  // Flushes the output; false once a write has failed.
  bool flushed();
  // Notes the reason of a failed write, while errno still holds it.
  void noteWriteError();

  std::ostream& out_;
  Keyboard& keyboard_;
  Mode mode_;
  TerminalTraits traits_;
  Attr attr_ = Attr::Default;
  RowWriter rowWriter_{*this};
  Screen screen_;
  bool finished_ = false;
  bool terminalGone_ = false;  // the terminal hung up: nothing more is written to it

  SignalWatch* signals_ = nullptr;
  std::function<void()> beforeSignalExit_;
  WindowSize window_;
  bool visible_ = true;     // the window is large enough to show the screen
  bool topHidden_ = false;  // the window is one row short: the top row is not shown
  bool quitTyped_ = false;
  bool inputGone_ = false;  // the keyboard's input ended while the window was too small
  std::vector<std::string> picture_;
  bool textScreenStale_ = false;  // the text screen under the picture needs drawing afresh

  // Line mode: the screen row the written line stands for, and its next column.
  int lineRow_ = 1;
  int lineColumn_ = 1;
  int writeError_ = 0;
};

}  // namespace korvelin
