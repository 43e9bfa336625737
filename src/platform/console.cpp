#include "platform/console.hpp"

#include <csignal>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ios>
#include <optional>
#include <streambuf>
#include <string>

namespace korvelin {

namespace {

// Default attributes, cursor shown, whole-window scrolling.
constexpr std::string_view kTerminalReset = "\x1b[0m\x1b[?25h\x1b[r";
constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kShowCursor = "\x1b[?25h";
// How often a window too small is looked at again while the program waits for it to grow.
constexpr int kWindowPollMs = 250;
// The fewest rows a window may have: a window one row short of the screen shows it with its
// top row scrolled out of view.
constexpr int kLeastRows = Screen::kRows - 1;

// The window is large enough to show the screen.
bool showsScreen(WindowSize window) {
  return window.columns >= Screen::kColumns && window.rows >= kLeastRows;
}

// In colour the screen is a light-on-black console of its own, whatever the terminal's
// colours: default text grey on black, the reminder black on grey, data green on black.
std::string_view attrEscape(Attr attr, bool colour) {
  switch (attr) {
    case Attr::Reverse:
      return colour ? "\x1b[0;30;47m" : "\x1b[7m";
    case Attr::Green:
      return colour ? "\x1b[0;32;40m" : "\x1b[0m";
    case Attr::Default:
      break;
  }
  return colour ? "\x1b[0;37;40m" : "\x1b[0m";
}

// The typed keys, while the window is too small to show them, hold a way out: Ctrl-D, or a
// whole line reading STOP.
bool asksToQuit(std::string_view typed) {
  if (typed.find('\x04') != std::string_view::npos) return true;
  for (size_t end = typed.find_first_of("\r\n"); end != std::string_view::npos;
       end = typed.find_first_of("\r\n")) {
    if (typed.substr(0, end) == "STOP") return true;
    typed.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

Console::Console(Keyboard& keyboard, std::ostream& out, Mode mode, TerminalTraits traits)
    : out_(out),
      keyboard_(keyboard),
      mode_(mode),
      traits_(traits),
      screen_(mode == Mode::Plain ? &rowWriter_ : nullptr,
              mode == Mode::Plain ? rowWriter_.report() : nullptr) {
  if (mode_ == Mode::Terminal) {
    window_ = windowSize(STDOUT_FILENO);
    visible_ = showsScreen(window_);
    topHidden_ = window_.rows < Screen::kRows;
    if (visible_) {
      setUpTerminal();
    } else {
      showTooSmall();
    }
  }
}

Console::~Console() { finish(); }

Console::RowWriter::RowWriter(Console& console)
    : console_(console), report_(dynamic_cast<ReportOutputBuffer*>(console.out_.rdbuf())) {}

// A report is written a row at a time, each row with its line end in one piece. Once a write
// has failed nothing more is written: the report buffer keeps that itself, and the stream
// stays failed.
void Console::RowWriter::takeRowSlowly(std::string_view line) {
  std::ostream& out = console_.out_;
  if (report_ == nullptr) {
    const auto size = static_cast<std::streamsize>(line.size());
    if (out && out.rdbuf()->sputn(line.data(), size) == size) return;
  }
  writeFailed();
}

void Console::RowWriter::writeFailed() {
  console_.out_.setstate(std::ios::badbit);
  console_.noteWriteError();
}

void Console::finish() {
  if (finished_) return;
  finished_ = true;
  switch (mode_) {
    case Mode::Plain:
      screen_.finish();
      break;
    case Mode::Terminal:
      leaveTerminal();
      break;
    case Mode::Line:
      endWrittenLine();
      break;
  }
  flushed();
}

bool Console::flushed() {
  out_.flush();
  noteWriteError();
  return writeError_ == 0;
}

// A batch report's buffer keeps the reason of its failed write; errno may have changed since.
void Console::noteWriteError() {
  if (out_ || writeError_ != 0) return;
  const ReportOutputBuffer* report = rowWriter_.report();
  const int reason = report != nullptr && report->error() != 0 ? report->error() : errno;
  writeError_ = reason != 0 ? reason : EIO;
}

void Console::emit(std::string_view text) {
  if (mode_ == Mode::Terminal && visible_) out_ << text;
}

int Console::shownRow(int row) const { return topHidden_ ? row - 1 : row; }

// A position on the hidden top row parks the terminal's cursor at the top-left.
void Console::emitCursor(int row, int column) {
  if (mode_ != Mode::Terminal || !visible_) return;
  const int shown = shownRow(row);
  if (shown < 1) {
    out_ << "\x1b[1;1H";
  } else {
    out_ << "\x1b[" << shown << ';' << column << 'H';
  }
}

// The terminal's cursor to the start of the next row, as the model has just moved from `row`:
// the bottom row scrolls the shown rows, and in colour the row that comes in is painted.
void Console::emitLineFeed(int row) {
  if (mode_ != Mode::Terminal || !visible_) return;
  if (shownRow(row) < 1) return emitCursor(row + 1, 1);
  out_ << "\r\n";
  if (row == Screen::kRows && traits_.colour) {
    paintBlankRow();
    out_ << '\r' << attrEscape(attr_, true);
  }
}

void Console::paintBlankRow() {
  out_ << attrEscape(Attr::Default, true) << std::string(Screen::kColumns, ' ');
}

// The screen's rows as they stand in the model, each with its attributes; in colour every
// cell, so that the background covers the whole screen.
void Console::drawRow(int row) {
  const int shown = shownRow(row);
  if (shown < 1) return;
  int end = Screen::kColumns;
  if (!traits_.colour) {
    while (end > 0 && screen_.cell(row, end).ch == ' ' &&
           screen_.cell(row, end).attr == Attr::Default)
      --end;
    if (end == 0) return;
  }
  out_ << "\x1b[" << shown << ";1H";
  std::optional<Attr> written;
  for (int c = 1; c <= end; ++c) {
    const Cell cell = screen_.cell(row, c);
    if (cell.attr != written) {
      out_ << attrEscape(cell.attr, traits_.colour);
      written = cell.attr;
    }
    out_ << cell.ch;
  }
}

void Console::emitAttr() { emit(attrEscape(attr_, traits_.colour)); }

void Console::printShown(std::string_view text) {
  if (mode_ == Mode::Line) return printLineMode(text);
  if (!visible_) return screen_.put(text, attr_);
  // Row by row, so that a wide window wraps where the screen does and the hidden top row
  // shows nothing.
  while (!text.empty()) {
    if (screen_.wrapPending()) {
      const int row = screen_.row();
      screen_.newLine();
      emitLineFeed(row);
    }
    const auto room = static_cast<size_t>(Screen::kColumns + 1 - screen_.column());
    const std::string_view part = text.substr(0, std::min(room, text.size()));
    if (shownRow(screen_.row()) >= 1) out_ << part;
    screen_.put(part, attr_);
    text.remove_prefix(part.size());
  }
}

void Console::newLineShown() {
  const int row = screen_.row();
  screen_.newLine();
  if (mode_ == Mode::Line) {
    out_ << '\n';
    lineRow_ = screen_.row();
    lineColumn_ = 1;
  }
  emitLineFeed(row);
}

void Console::moveTo(int row, int column) {
  screen_.moveTo(row, column);
  emitCursor(screen_.row(), screen_.column());
}

void Console::printLines(std::string_view rows, std::span<const std::size_t> ends) {
  if (mode_ == Mode::Plain) return screen_.putRows(rows, ends, attr_);
  std::size_t begin = 0;
  for (const std::size_t end : ends) {
    printLine(rows.substr(begin, end - begin));
    begin = end;
  }
}

void Console::setAttr(Attr attr) {
  attr_ = attr;
  emitAttr();
}

void Console::bell() {
  if (mode_ == Mode::Line) out_ << '\a';
  emit("\a");
}

void Console::clear() {
  screen_.clear();
  if (mode_ == Mode::Line) {
    endWrittenLine();
    lineRow_ = 1;
  }
  if (mode_ != Mode::Terminal || !visible_) return;
  if (traits_.colour) {
    paintScreen();
  } else {
    out_ << "\x1b[2J";
  }
  emitCursor(1, 1);
}

// Colour: the window cleared, then the screen's area painted black.
void Console::paintScreen() {
  out_ << "\x1b[0m\x1b[2J";
  for (int r = shownRow(1) < 1 ? 2 : 1; r <= Screen::kRows; ++r) {
    emitCursor(r, 1);
    paintBlankRow();
  }
  out_ << attrEscape(attr_, true);
}

void Console::endWrittenLine() {
  if (lineColumn_ > 1) out_ << '\n';
  lineColumn_ = 1;
}

// A line-mode terminal shows what a teletype would: text moved to another row, or back along
// its row, starts a new line, indented to its column.
void Console::syncLine() {
  const int row = screen_.row();
  const int column = screen_.column();
  if (row != lineRow_ || column < lineColumn_) {
    endWrittenLine();
    lineRow_ = row;
  }
  if (column > lineColumn_) {
    out_ << std::string(static_cast<size_t>(column - lineColumn_), ' ');
    lineColumn_ = column;
  }
}

void Console::printLineMode(std::string_view text) {
  while (!text.empty()) {
    if (screen_.wrapPending()) {
      out_ << '\n';
      screen_.newLine();
      lineRow_ = screen_.row();
      lineColumn_ = 1;
    } else {
      syncLine();
    }
    const auto room = static_cast<size_t>(Screen::kColumns + 1 - screen_.column());
    const std::string_view part = text.substr(0, std::min(room, text.size()));
    out_ << part;
    screen_.put(part, attr_);
    lineColumn_ += static_cast<int>(part.size());
    text.remove_prefix(part.size());
  }
}

std::optional<std::string> Console::readLine(std::string_view prompt, LineHistory history) {
  safePoint();
  if (quitTyped_) return std::nullopt;
  if (takeInterrupt()) {
    // Ctrl-C while the program was busy: the prompt is cancelled as soon as it shows.
    printLine(prompt);
    throw InputCancelled{};
  }
  if (mode_ == Mode::Line) syncLine();
  std::optional<std::string> line;
  if (!flushed()) return std::nullopt;
  if (keyboard_.echoes()) {
    keyboard_.useHistory(history);
    const int startColumn = screen_.column();
    line = keyboard_.readLine(prompt);
    screen_.put(prompt, attr_);
    if (line) screen_.put(*line, attr_);
    screen_.newLine();
    // A window wider than the screen does not wrap the line where the screen does.
    const size_t typed = prompt.size() + (line ? line->size() : 0);
    if (mode_ == Mode::Terminal && visible_ && window_.columns > Screen::kColumns &&
        startColumn - 1 + typed > static_cast<size_t>(Screen::kColumns)) {
      repaint();
    }
    // The keyboard ends an accepted line on the terminal itself, not the end of the input
    // nor a line left empty after an empty prompt.
    if (!line || (prompt.empty() && line->empty())) {
      emit("\r\n");
      if (mode_ == Mode::Line) out_ << '\n';
    }
    lineRow_ = screen_.row();
    lineColumn_ = 1;
  } else {
    print(prompt);
    if (mode_ != Mode::Plain) out_.flush();
    line = keyboard_.readLine(prompt);
    if (line) print(*line);
    newLine();
  }
  if (quitTyped_) return std::nullopt;
  checkEnding();
  if (keyboard_.cancelled()) {
    takeInterrupt();
    throw InputCancelled{};
  }
  return line;
}

std::optional<char> Console::waitKey() {
  safePoint();
  if (quitTyped_) return std::nullopt;
  if (takeInterrupt()) return kInterruptKey;
  if (!flushed()) return std::nullopt;
  auto key = keyboard_.readKey();
  if (quitTyped_) return std::nullopt;
  checkEnding();
  if (key == kInterruptKey) takeInterrupt();
  return key;
}

void Console::showPicture(std::vector<std::string> rows) {
  picture_ = std::move(rows);
  textScreenStale_ = !traits_.alternateScreen;
  if (!visible_) return;
  enterPicture();
  drawPicture();
}

void Console::hidePicture() {
  if (picture_.empty()) return;
  picture_.clear();
  if (!visible_) return;
  leavePicture();
  if (textScreenStale_) repaint();
  out_.flush();
}

// Without an alternate screen the picture is drawn over the text screen, which is drawn
// afresh from the model when the picture ends.
void Console::enterPicture() {
  if (traits_.alternateScreen) out_ << kEnterAlternateScreen;
  out_ << kHideCursor;
}

void Console::leavePicture() {
  out_ << kShowCursor;
  if (traits_.alternateScreen) out_ << kLeaveAlternateScreen;
}

void Console::watchSignals(SignalWatch& signals) {
  signals_ = &signals;
  keyboard_.watchSignals(signals, [this] { return onWake(); });
}

bool Console::takeInterrupt() {
  return signals_ != nullptr && signals_->take(SignalWatch::Event::Interrupt);
}

void Console::checkEnding() {
  int signal = signals_ != nullptr ? signals_->ending() : 0;
  if (signal == 0 && keyboard_.hungUp()) {
    // A closed window, a dropped connection: the end of the session as for SIGHUP, with
    // nothing more written to a terminal that is gone.
    signal = SIGHUP;
    terminalGone_ = true;
  }
  if (signal == 0) return;
  if (beforeSignalExit_) beforeSignalExit_();
  throw SignalExit{signal};
}

void Console::safePoint() {
  // The usual case, checked first: no signal arrived and the screen shows.
  if (signals_ != nullptr && visible_ && signals_->quiet()) return;
  serviceSignals();
  checkEnding();
}

bool Console::quitTyped() const { return quitTyped_; }

bool Console::serviceSignals() {
  if (signals_ == nullptr) return false;
  using Event = SignalWatch::Event;
  bool redrawn = false;
  for (;;) {
    if (signals_->ending() != 0) return redrawn;
    if (signals_->take(Event::Stop)) {
      suspend();
      redrawn = true;
    } else if (signals_->take(Event::Continue)) {
      keyboard_.resume();
      setUpTerminal();
      fitWindow();
      redrawn = true;
    } else if (signals_->take(Event::Resize)) {
      fitWindow();
      redrawn = true;
    } else if (visible_ || quitTyped_ || inputGone_) {
      return redrawn;
    } else if (signals_->take(Event::Interrupt)) {
      // The window is too small for the screen: Ctrl-C, Ctrl-D or STOP ends the session,
      // other keys typed meanwhile wait for the reads to come.
      quitTyped_ = true;
      return redrawn;
    } else {
      const auto typed = keyboard_.awaitTypedAhead(kWindowPollMs);
      if (!typed) {
        inputGone_ = true;  // the read to come meets the end of the input itself
      } else if (asksToQuit(*typed)) {
        quitTyped_ = true;
      }
      fitWindow();
      redrawn = true;
    }
  }
}

Wake Console::onWake() {
  const bool redrawn = serviceSignals();
  if (signals_->ending() != 0 || quitTyped_ || signals_->pending(SignalWatch::Event::Interrupt)) {
    return Wake::Cancel;
  }
  out_.flush();
  return redrawn ? Wake::Redraw : Wake::Resume;
}

void Console::suspend() {
  if (mode_ == Mode::Terminal) {
    leaveTerminal();
  } else if (mode_ == Mode::Line) {
    endWrittenLine();
  }
  out_.flush();
  keyboard_.suspend();
  signals_->stopNow();
  signals_->take(SignalWatch::Event::Continue);
  keyboard_.resume();
  if (mode_ == Mode::Line) lineRow_ = 0;
  setUpTerminal();
  fitWindow();
}

void Console::leaveTerminal() {
  if (mode_ != Mode::Terminal || terminalGone_) return;
  if (!picture_.empty()) {
    leavePicture();
    // The shell gets the text screen back, not the picture drawn over it.
    if (visible_ && textScreenStale_) drawTextScreen();
  }
  out_ << kTerminalReset;
  if (!visible_) {
    out_ << "\x1b[2J\x1b[H";
  } else if (const int last = screen_.lastUsedRow(); last > 0) {
    out_ << "\x1b[" << std::max(shownRow(last), 1) << ";1H\r\n";
  } else {
    out_ << "\x1b[H";
  }
  out_.flush();
  out_.clear();
}

// Scrolling confined to the rows the screen shows on a taller window, so that absolute cursor
// positions keep matching the screen model.
void Console::emitScrollRegion() { out_ << "\x1b[1;" << shownRow(Screen::kRows) << 'r'; }

void Console::setUpTerminal() {
  if (mode_ != Mode::Terminal) return;
  emitScrollRegion();
  if (!picture_.empty()) enterPicture();
}

void Console::fitWindow() {
  if (mode_ != Mode::Terminal) return;
  window_ = windowSize(STDOUT_FILENO);
  const bool fits = showsScreen(window_);
  topHidden_ = window_.rows < Screen::kRows;
  if (fits && !visible_) setUpTerminal();
  visible_ = fits;
  if (visible_) {
    repaint();
  } else {
    showTooSmall();
  }
}

// Draws the whole screen from the model (or the picture shown in its place), with the cursor
// and the attribute where the model has them.
void Console::repaint() {
  out_ << "\x1b[0m";
  emitScrollRegion();
  if (!picture_.empty()) {
    textScreenStale_ = true;
    drawPicture();
    return;
  }
  drawTextScreen();
}

void Console::drawTextScreen() {
  out_ << "\x1b[0m\x1b[2J";
  for (int r = 1; r <= Screen::kRows; ++r)
    drawRow(r);
  out_ << "\x1b[0m";
  emitCursor(screen_.row(), screen_.column());
  out_ << attrEscape(attr_, traits_.colour);
  out_.flush();
}

// Each row of the picture goes to its own screen row, so that the last row does not scroll it.
void Console::drawPicture() {
  out_ << "\x1b[2J";
  for (size_t r = 0; r < picture_.size() && r < static_cast<size_t>(Screen::kRows); ++r) {
    const int row = static_cast<int>(r) + 1;
    if (shownRow(row) < 1) continue;
    emitCursor(row, 1);
    out_ << picture_[r];
  }
  out_.flush();
}

void Console::showTooSmall() {
  const std::string text = "KORVELIN NEEDS 80 x " + std::to_string(kLeastRows) + ": NOW " +
                           std::to_string(window_.columns) + " x " + std::to_string(window_.rows) +
                           " (CTRL-C TO QUIT)";
  const int row = std::max(1, (window_.rows + 1) / 2);
  const int column = std::max(1, (window_.columns - static_cast<int>(text.size())) / 2 + 1);
  out_ << "\x1b[0m\x1b[r\x1b[2J\x1b[" << row << ';' << column << 'H' << text;
  out_.flush();
}

void Console::exitAfterSignal(int signal) {
  finish();
  keyboard_.close();
  out_.flush();
  out_.clear();
  std::exit(128 + signal);
}

}  // namespace korvelin
