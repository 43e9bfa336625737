#include "platform/console.hpp"

#include <csignal>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ios>
#include <streambuf>

namespace korvelin {

namespace {

// Confines scrolling to the 25 rows of the screen on a taller terminal, so that absolute
// cursor positions keep matching the screen model.
constexpr std::string_view kScrollRegion = "\x1b[1;25r";
// Default attributes, cursor shown, whole-window scrolling.
constexpr std::string_view kTerminalReset = "\x1b[0m\x1b[?25h\x1b[r";
constexpr std::string_view kEnterPicture = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view kLeavePicture = "\x1b[?25h\x1b[?1049l";
// How often a window too small is looked at again while the program waits for it to grow.
constexpr int kWindowPollMs = 250;

// The window is large enough to show the whole screen.
bool showsScreen(WindowSize window) {
  return window.columns >= Screen::kColumns && window.rows >= Screen::kRows;
}

std::string_view attrEscape(Attr attr, bool colour) {
  switch (attr) {
    case Attr::Reverse:
      return colour ? "\x1b[30;47m" : "\x1b[7m";
    case Attr::Green:
      return colour ? "\x1b[32;40m" : "\x1b[0m";
    case Attr::Default:
      break;
  }
  return "\x1b[0m";
}

}  // namespace

Console::Console(Keyboard& keyboard, std::ostream& out, Mode mode, TerminalTraits traits)
    : out_(out),
      keyboard_(keyboard),
      mode_(mode),
      traits_(traits),
      screen_(mode == Mode::Plain ? &rowWriter_ : nullptr) {
  if (mode_ == Mode::Terminal) {
    window_ = windowSize(STDOUT_FILENO);
    visible_ = showsScreen(window_);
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
void Console::RowWriter::takeRow(std::string_view line) {
  std::ostream& out = console_.out_;
  if (report_ != nullptr) {
    if (report_->append(line)) return;
  } else if (const auto size = static_cast<std::streamsize>(line.size());
             out && out.rdbuf()->sputn(line.data(), size) == size) {
    return;
  }
  out.setstate(std::ios::badbit);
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

void Console::noteWriteError() {
  if (!out_ && writeError_ == 0) writeError_ = errno != 0 ? errno : EIO;
}

void Console::emit(std::string_view text) {
  if (mode_ == Mode::Terminal && visible_) out_ << text;
}

void Console::emitCursor(int row, int column) {
  if (mode_ == Mode::Terminal && visible_) out_ << "\x1b[" << row << ';' << column << 'H';
}

void Console::emitAttr() { emit(attrEscape(attr_, traits_.colour)); }

void Console::print(std::string_view text) {
  // Plain mode first, with nothing left to do after the screen: a report's rows cost least.
  if (mode_ == Mode::Plain) return screen_.put(text, attr_);
  if (mode_ == Mode::Line) return printLineMode(text);
  screen_.put(text, attr_);
  emit(text);
}

void Console::newLine() {
  if (mode_ == Mode::Plain) return screen_.newLine();
  screen_.newLine();
  if (mode_ == Mode::Line) {
    out_ << '\n';
    lineRow_ = screen_.row();
    lineColumn_ = 1;
  }
  emit("\r\n");
}

void Console::moveTo(int row, int column) {
  screen_.moveTo(row, column);
  emitCursor(screen_.row(), screen_.column());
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
  emit("\x1b[2J\x1b[H");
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
    line = keyboard_.readLine(prompt);
    screen_.put(prompt, attr_);
    if (line) screen_.put(*line, attr_);
    screen_.newLine();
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
  checkEnding();
  if (keyboard_.cancelled()) {
    takeInterrupt();
    throw InputCancelled{};
  }
  return line;
}

std::optional<char> Console::waitKey() {
  safePoint();
  if (takeInterrupt()) return kInterruptKey;
  if (!flushed()) return std::nullopt;
  auto key = keyboard_.readKey();
  checkEnding();
  if (key == kInterruptKey) takeInterrupt();
  return key;
}

void Console::showPicture(std::vector<std::string> rows) {
  picture_ = std::move(rows);
  textScreenStale_ = false;
  if (!visible_) return;
  out_ << kEnterPicture;
  drawPicture();
}

void Console::hidePicture() {
  if (picture_.empty()) return;
  picture_.clear();
  if (!visible_) return;
  out_ << kLeavePicture;
  if (textScreenStale_) repaint();
  out_.flush();
}

void Console::watchSignals(SignalWatch& signals) {
  signals_ = &signals;
  keyboard_.setWakeHandler([this] { return onWake(); });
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
    } else if (visible_ || signals_->pending(Event::Interrupt)) {
      return redrawn;
    } else {
      // The window is too small for the screen: input typed meanwhile waits unread.
      ::poll(nullptr, 0, kWindowPollMs);
      fitWindow();
      redrawn = true;
    }
  }
}

Wake Console::onWake() {
  const bool redrawn = serviceSignals();
  if (signals_->ending() != 0 || signals_->pending(SignalWatch::Event::Interrupt)) {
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
  if (!picture_.empty()) out_ << kLeavePicture;
  out_ << kTerminalReset;
  if (!visible_) {
    out_ << "\x1b[2J\x1b[H";
  } else if (const int last = screen_.lastUsedRow(); last > 0) {
    out_ << "\x1b[" << last << ";1H\r\n";
  } else {
    out_ << "\x1b[H";
  }
  out_.flush();
  out_.clear();
}

void Console::setUpTerminal() {
  if (mode_ != Mode::Terminal) return;
  out_ << kScrollRegion;
  if (!picture_.empty()) out_ << kEnterPicture;
}

void Console::fitWindow() {
  if (mode_ != Mode::Terminal) return;
  window_ = windowSize(STDOUT_FILENO);
  const bool fits = showsScreen(window_);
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
  out_ << "\x1b[0m" << kScrollRegion;
  if (!picture_.empty()) {
    textScreenStale_ = true;
    drawPicture();
    return;
  }
  out_ << "\x1b[2J";
  for (int r = 1; r <= Screen::kRows; ++r) {
    int end = Screen::kColumns;
    while (end > 0 && screen_.cell(r, end).ch == ' ' && screen_.cell(r, end).attr == Attr::Default)
      --end;
    if (end == 0) continue;
    out_ << "\x1b[" << r << ";1H";
    Attr shown = Attr::Default;
    for (int c = 1; c <= end; ++c) {
      const Cell cell = screen_.cell(r, c);
      if (cell.attr != shown) {
        out_ << attrEscape(cell.attr, traits_.colour);
        shown = cell.attr;
      }
      out_ << cell.ch;
    }
    if (shown != Attr::Default) out_ << "\x1b[0m";
  }
  out_ << "\x1b[" << screen_.row() << ';' << screen_.column() << 'H'
       << attrEscape(attr_, traits_.colour);
  out_.flush();
}

// Each row of the picture goes to its own screen row, so that the last row does not scroll it.
void Console::drawPicture() {
  out_ << "\x1b[2J";
  for (size_t r = 0; r < picture_.size() && r < static_cast<size_t>(Screen::kRows); ++r)
    out_ << "\x1b[" << r + 1 << ";1H" << picture_[r];
  out_.flush();
}

void Console::showTooSmall() {
  const std::string text = "KORVELIN NEEDS 80 x 25: NOW " + std::to_string(window_.columns) +
                           " x " + std::to_string(window_.rows);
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
