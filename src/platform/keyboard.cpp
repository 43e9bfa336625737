#include "platform/keyboard.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>

#include <readline/history.h>
#include <readline/readline.h>

#include "platform/terminal_env.hpp"

namespace korvelin {

namespace {

// The most lines each history keeps.
constexpr size_t kHistoryLines = 1000;
// The bytes of an escape sequence after its ESC and '[' that are looked at.
constexpr size_t kMostSequenceBytes = 8;
// The most keys kept while no read takes them.
constexpr size_t kMostHeldKeys = 4096;
// How long the rest of one key press (an arrow key's sequence, a character's further bytes)
// may take to follow its first byte.
constexpr int kKeyRestMs = 25;

// Readline has one source of keys for the whole process (its key function takes no argument of
// ours), so the keyboard reading a line is named here while it reads.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
TerminalKeyboard* lineReader = nullptr;

int readlineByte(FILE*) { return lineReader ? lineReader->nextLineByte() : EOF; }

// Readline keeps the terminal as the program has it, echo off, and echoes the line itself. It
// would echo only on a terminal that echoes, but a terminal set to echo for it echoes on its
// own every key typed ahead while readline is not yet, or no longer, reading, wherever the
// cursor is then.
void prepareLineEditing(int meta) {
  rl_prep_terminal(meta);
  rl_tty_set_echoing(1);
}

}  // namespace

std::filesystem::path commandHistoryFile() {
  const std::filesystem::path state = environment("XDG_STATE_HOME");
  if (state.is_absolute()) return state / "korvelin" / "history";
  const std::string home = environment("HOME");
  if (home.empty()) return {};
  return std::filesystem::path(home) / ".korvelin_history";
}

std::optional<std::string_view> Keyboard::awaitTypedAhead(int timeoutMs) {
  ::poll(nullptr, 0, timeoutMs);
  return std::string_view();
}

bool StreamKeyboard::awaitInput() {
  if (fd_ < 0) return true;
  while (!lines_.holdsInput() && !lines_.ended() && in_.rdbuf()->in_avail() == 0) {
    pollfd ready{fd_, POLLIN, 0};
    const int n = signals_ != nullptr ? signals_->pollInput(fd_, -1) : ::poll(&ready, 1, -1);
    if (n > 0 || (n < 0 && errno != EINTR)) return true;
    if (wake_ && wake_() == Wake::Cancel) return false;
  }
  return true;
}

bool StreamKeyboard::inputWaiting() {
  // A buffered line, or the stream's end, is there at once.
  if (lines_.holdsInput() || lines_.ended() || in_.rdbuf()->in_avail() != 0) return true;
  if (fd_ < 0) return false;
  pollfd ready{fd_, POLLIN, 0};
  return ::poll(&ready, 1, 0) != 0;
}

std::optional<std::string> StreamKeyboard::readLine(std::string_view) {
  if (!awaitInput() || lines_.next() != LineReader::Next::Line) return std::nullopt;
  return std::string(lines_.line());
}

std::optional<char> StreamKeyboard::readKey() {
  auto line = readLine("");
  if (!line) return std::nullopt;
  return line->empty() ? '\r' : line->front();
}

TerminalKeyboard::TerminalKeyboard(std::filesystem::path historyFile)
    : historyFile_(std::move(historyFile)) {
  haveModes_ = ::tcgetattr(STDIN_FILENO, &found_) == 0;
  if (haveModes_) {
    session_ = found_;
    session_.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    session_.c_cc[VMIN] = 1;
    session_.c_cc[VTIME] = 0;
    setModes(session_);
  }
  // The program handles the signals itself, at its safe points; readline only edits lines.
  rl_catch_signals = 0;
  rl_catch_sigwinch = 0;
  rl_change_environment = 0;
  rl_getc_function = readlineByte;
  rl_prep_term_function = prepareLineEditing;
  rl_initialize();
  // A pasted block then arrives as typed keys, one line at a time.
  rl_variable_bind("enable-bracketed-paste", "off");
  // Readline's list in use is the command history; the data history waits in its slot.
  clear_history();
  stifle_history(static_cast<int>(kHistoryLines));
  if (!historyFile_.empty()) read_history(historyFile_.c_str());
  loaded_ = LineHistory::Commands;
}

// Readline keeps one history list at a time: the one in use is set aside whole (its entries
// stay where they are) and the other put in its place, so a line costs no rebuilding.
void TerminalKeyboard::selectHistory(LineHistory history) {
  if (history == loaded_) return;
  HISTORY_STATE* current = history_get_history_state();
  const HISTORY_STATE inUse = *current;
  std::free(current);
  history_set_history_state(&setAside_);
  stifle_history(static_cast<int>(kHistoryLines));
  setAside_ = inUse;
  loaded_ = history;
}

TerminalKeyboard::~TerminalKeyboard() { close(); }

void TerminalKeyboard::setModes(const termios& modes) {
  if (haveModes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
}

std::optional<unsigned char> TerminalKeyboard::readByte(int timeoutMs) {
  for (;;) {
    if (!held_.empty()) {
      const auto byte = static_cast<unsigned char>(held_.front());
      held_.erase(0, 1);
      return byte;
    }
    int ready = 1;
    if (signals_ != nullptr) {
      ready = signals_->pollInput(STDIN_FILENO, timeoutMs);
    } else if (timeoutMs >= 0) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      ready = ::poll(&input, 1, timeoutMs);
    }
    if (ready == 0) return std::nullopt;
    if (ready > 0) {
      unsigned char byte = 0;
      const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
      if (n == 1) return byte;
      // Ctrl-D arrives as a byte of its own (the terminal collects no lines): no byte at all,
      // or a failed read, is a terminal that went away.
      if (n == 0 || errno != EINTR) {
        hungUp_ = true;
        return std::nullopt;
      }
    } else if (errno != EINTR) {
      hungUp_ = true;
      return std::nullopt;
    }
    switch (wake_ ? wake_() : Wake::Resume) {
      case Wake::Cancel:
        cancelRequested_ = true;
        return std::nullopt;
      case Wake::Redraw:
        // The screen was drawn afresh with the cursor where the line being edited begins.
        if (lineReader == this) {
          rl_on_new_line();
          rl_redisplay();
        }
        break;
      case Wake::Resume:
        break;
    }
  }
}

int TerminalKeyboard::nextLineByte() {
  // A line given up is ended as if Enter had been pressed; readline then returns it.
  if (cancelRequested_) return '\n';
  if (auto byte = readByte(-1)) return *byte;
  return cancelRequested_ ? '\n' : EOF;
}

std::optional<std::string> TerminalKeyboard::readLine(std::string_view prompt) {
  cancelRequested_ = false;
  selectHistory(history_);
  rl_set_screen_size(25, 80);
  const std::string p(prompt);
  lineReader = this;
  std::unique_ptr<char, decltype(&std::free)> typed(::readline(p.c_str()), &std::free);
  lineReader = nullptr;
  cancelled_ = cancelRequested_;
  cancelRequested_ = false;
  if (!typed || hungUp_) return std::nullopt;
  std::string line(typed.get());
  if (!cancelled_ && !line.empty()) add_history(line.c_str());
  return line;
}

std::optional<char> TerminalKeyboard::readKey() {
  cancelRequested_ = false;
  const auto first = readByte(-1);
  if (!first) {
    const bool cancelled = cancelRequested_;
    cancelRequested_ = false;
    if (cancelled) return kInterruptKey;
    return std::nullopt;
  }
  // The rest of the same key press: an escape sequence (an arrow key), or the further bytes
  // of a character. Whatever was typed after it stays for the next read.
  if (*first == 0x1b) {
    std::string sequence;
    if (const auto second = readByte(kKeyRestMs); second && (*second == '[' || *second == 'O')) {
      for (auto next = readByte(kKeyRestMs); next && *second == '['; next = readByte(kKeyRestMs)) {
        if (sequence.size() < kMostSequenceBytes) sequence.push_back(static_cast<char>(*next));
        if (*next >= 0x40 && *next <= 0x7e) break;
      }
    }
    if (sequence == "5~") {
      cancelRequested_ = false;
      return kPageUpKey;
    }
  } else if (*first >= 0xc0) {
    const int more = *first >= 0xf0 ? 3 : *first >= 0xe0 ? 2 : 1;
    for (int i = 0; i < more && readByte(kKeyRestMs); ++i) {
    }
  }
  cancelRequested_ = false;
  return *first == '\n' ? '\r' : static_cast<char>(*first);
}

std::optional<std::string_view> TerminalKeyboard::awaitTypedAhead(int timeoutMs) {
  if (held_.size() >= kMostHeldKeys) return Keyboard::awaitTypedAhead(timeoutMs);
  pollfd input{STDIN_FILENO, POLLIN, 0};
  if (::poll(&input, 1, timeoutMs) > 0) {
    std::array<char, 256> bytes{};
    const ssize_t n =
        ::read(STDIN_FILENO, bytes.data(), std::min(bytes.size(), kMostHeldKeys - held_.size()));
    if (n > 0) {
      held_.append(bytes.data(), static_cast<size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      return std::nullopt;
    }
  }
  return std::string_view(held_);
}

void TerminalKeyboard::suspend() {
  if (!haveModes_) return;
  if (::tcgetattr(STDIN_FILENO, &suspended_) != 0) suspended_ = session_;
  setModes(found_);
  suspendedHere_ = true;
}

void TerminalKeyboard::resume() {
  // A process stopped from outside finds its modes as it left them.
  if (!suspendedHere_) return;
  suspendedHere_ = false;
  setModes(suspended_);
}

void TerminalKeyboard::close() {
  if (closed_) return;
  closed_ = true;
  setModes(found_);
  // The data history goes; its entries and their array are freed.
  selectHistory(LineHistory::Data);
  clear_history();
  HISTORY_STATE* data = history_get_history_state();
  HIST_ENTRY** dataEntries = data->entries;
  std::free(data);
  selectHistory(LineHistory::Commands);
  std::free(dataEntries);
  setAside_ = HISTORY_STATE{};
  if (!historyFile_.empty()) saveCommandHistory();
  clear_history();
}

void TerminalKeyboard::saveCommandHistory() const {
  std::error_code ec;
  const std::filesystem::path folder = historyFile_.parent_path();
  if (!std::filesystem::exists(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
  }
  // Readline writes a new file with mode 0600; an older file keeps no other mode either.
  if (write_history(historyFile_.c_str()) == 0) ::chmod(historyFile_.c_str(), 0600);
}

}  // namespace korvelin
