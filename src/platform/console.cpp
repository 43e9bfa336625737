#include "platform/console.hpp"

#include <cerrno>

namespace korvelin {

namespace {

// Confines scrolling to the 25 rows of the screen on a taller terminal, so that absolute
// cursor positions keep matching the screen model.
constexpr std::string_view kTerminalSetUp = "\x1b[1;25r";
constexpr std::string_view kTerminalReset = "\x1b[0m\x1b[r";

}  // namespace

Console::Console(Keyboard& keyboard, std::ostream& out, Mode mode)
    : out_(out), keyboard_(keyboard), mode_(mode) {
  if (mode_ == Mode::Plain) {
    screen_ = Screen([this](std::string_view row) {
      out_.write(row.data(), static_cast<std::streamsize>(row.size()));
      out_.put('\n');
      noteWriteError();
    });
  } else {
    out_ << kTerminalSetUp;
  }
}

Console::~Console() { finish(); }

void Console::finish() {
  if (finished_) return;
  finished_ = true;
  if (mode_ == Mode::Plain) {
    screen_.finish();
  } else {
    out_ << kTerminalReset << "\r\n";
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

void Console::print(std::string_view text) {
  screen_.put(text, attr_);
  if (mode_ == Mode::Terminal) out_ << text;
}

void Console::newLine() {
  screen_.newLine();
  if (mode_ == Mode::Terminal) out_ << "\r\n";
}

void Console::moveTo(int row, int column) {
  screen_.moveTo(row, column);
  if (mode_ == Mode::Terminal) out_ << "\x1b[" << screen_.row() << ';' << screen_.column() << 'H';
}

void Console::setAttr(Attr attr) {
  attr_ = attr;
  if (mode_ == Mode::Terminal) emitAttr();
}

void Console::emitAttr() {
  switch (attr_) {
    case Attr::Default:
      out_ << "\x1b[0m";
      break;
    case Attr::Reverse:
      out_ << "\x1b[30;47m";
      break;
    case Attr::Green:
      out_ << "\x1b[32;40m";
      break;
  }
}

void Console::bell() {
  if (mode_ == Mode::Terminal) out_ << '\a';
}

void Console::clear() {
  screen_.clear();
  if (mode_ == Mode::Terminal) out_ << "\x1b[2J\x1b[H";
}

std::optional<std::string> Console::readLine(std::string_view prompt) {
  if (!flushed()) return std::nullopt;
  if (keyboard_.echoes()) {
    auto line = keyboard_.readLine(prompt);
    screen_.put(prompt, attr_);
    if (line) screen_.put(*line, attr_);
    screen_.newLine();
    return line;
  }
  print(prompt);
  auto line = keyboard_.readLine(prompt);
  if (line) print(*line);
  newLine();
  return line;
}

std::optional<char> Console::waitKey() {
  if (!flushed()) return std::nullopt;
  return keyboard_.readKey();
}

}  // namespace korvelin
