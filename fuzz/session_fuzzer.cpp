// A whole session: the fuzz input is the keyboard, a few points and registers are set, and
// the command loop runs in plain mode in a scratch folder until the input ends. After every
// pass of the loop the target checks that every point and register holds a finite number,
// that nothing was written beyond the session's own memory (guard words on both sides), and
// that the loop's state is one the loop can be in. The session must end at the end of its
// input: a program that keeps reading after the end, or an exception that would end the
// program, is a finding. At the end the screen text must hold no "nan" or "inf".

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "app/command_table.hpp"
#include "common/fuzz_support.hpp"
#include "core/errors.hpp"
#include "loop/command_loop.hpp"
#include "loop/format_help.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"

using namespace korvelin;

namespace {

// A command file can start another that starts the first again: the loop then runs without
// ever reading the keyboard, as the user asked. Such a session is stopped after this many
// passes that read nothing from the keyboard, and counted.
constexpr int kMostPassesWithoutKeyboard = 5000;
constexpr std::uint64_t kGuard = 0x6b6f7276656c696eULL;

struct GuardedSession {
  explicit GuardedSession(Console& console) : s(console) {
    s.loop.commands = commandTable();
    before.fill(kGuard);
    after.fill(kGuard);
  }
  bool guardsIntact() const {
    return std::all_of(before.begin(), before.end(), [](auto w) { return w == kGuard; }) &&
           std::all_of(after.begin(), after.end(), [](auto w) { return w == kGuard; });
  }
  std::array<std::uint64_t, 64> before;
  Session s;
  std::array<std::uint64_t, 64> after;
};

std::uint64_t gStoppedLoops = 0;

struct Summary {
  ~Summary() {
    if (gStoppedLoops > 0) {
      std::fprintf(stderr, "session_fuzzer: %llu sessions stopped in a command-file loop\n",
                   static_cast<unsigned long long>(gStoppedLoops));
    }
  }
} gSummary;

void presetState(Session& s) {
  for (int p = 1; p <= 10; ++p) {
    s.points.set(p, Point{1000.0 + 100.0 * (p % 4) + p, 2000.0 + 75.5 * (p / 3) - p});
  }
  s.points.set(1200, Point{-500.25, 0.125});
  s.registers.setAngle(1, 90);
  s.registers.setAngle(2, 45.5);
  s.registers.setAngle(99, -12.25);
  s.registers.setDistance(1, 100);
  s.registers.setDistance(2, 50.5);
  s.registers.setDistance(99, 0.1f);
}

void checkLoopState(const Session& s, const std::string& after) {
  const CommandLoopState& l = s.loop;
  auto require = [&](bool ok, const char* what) {
    if (!ok) fuzz::finding(std::string(what) + ", after " + after);
  };
  require(l.repeatRequest >= 0 && l.repeatRequest <= 2, "repeat request out of 0..2");
  require(l.pendingPlotCount >= 0 && l.pendingPlotCount <= kMostListEntries,
          "pending plot count out of range");
  require(l.lastPlotCount >= 0 && l.lastPlotCount <= kMostListEntries,
          "last plot count out of range");
  require(l.formatHelpIndex >= 0 && l.formatHelpIndex <= kFormatHelpRows,
          "format help index out of range");
  require(s.commandFile.has_value() == !l.commandFileName.empty(),
          "a command file is open without a name, or named without being open");
  require(l.inputSource == InputSource::KB || s.commandFile.has_value(),
          "input from a command file that is not open");
}

// The words a number that is not finite prints as: nan, inf, infinity, alone as words.
bool mentionsNotANumber(const std::string& text) {
  std::string word;
  auto isWord = [&] { return word == "nan" || word == "inf" || word == "infinity"; };
  for (char c : text) {
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (isWord()) return true;
    word.clear();
  }
  return isWord();
}

// True when `text` holds `word` (lower case) anywhere, in any case.
bool holdsLetters(std::string_view text, std::string_view word) {
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k])
      ++k;
    if (k == word.size()) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder("session");
  // Nothing may read the fuzzer's own standard input.
  const int null = ::open("/dev/null", O_RDONLY);
  if (null >= 0) ::dup2(null, STDIN_FILENO);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (fuzz::couldLeaveScratchFolder(text)) return -1;
  fuzz::emptyScratchFolder();

  fuzz::ScriptKeyboard keyboard(fuzz::splitLines(text));
  std::ostringstream out;
  Console console(keyboard, out, Console::Mode::Plain);
  auto guarded = std::make_unique<GuardedSession>(console);
  Session& s = guarded->s;
  presetState(s);

  int passesWithoutKeyboard = 0;
  for (int pass = 1;; ++pass) {
    const std::uint64_t readsBefore = keyboard.reads();
    try {
      runCommandPass(s);
    } catch (const ProgramExit&) {
      break;
    } catch (const ArithmeticFault&) {
      fuzz::finding("ArithmeticFault escaped the command loop in " + s.loop.currentCommand);
    } catch (const InvalidData&) {
      fuzz::finding("InvalidData escaped the command frame in " + s.loop.currentCommand);
    } catch (const UndefinedPoint& u) {
      fuzz::finding("UndefinedPoint " + std::to_string(u.number) +
                    " escaped the command frame in " + s.loop.currentCommand);
    } catch (const std::exception& e) {
      fuzz::finding(std::string(typeid(e).name()) + " (" + e.what() + ") escaped " +
                    s.loop.currentCommand);
    }
    const std::string after = "pass " + std::to_string(pass) + " (" + s.loop.currentCommand + ")";
    if (!guarded->guardsIntact()) fuzz::finding("memory beside the session was written, " + after);
    fuzz::checkStores(s, after);
    checkLoopState(s, after);
    passesWithoutKeyboard = keyboard.reads() == readsBefore ? passesWithoutKeyboard + 1 : 0;
    if (passesWithoutKeyboard > kMostPassesWithoutKeyboard) {
      ++gStoppedLoops;
      break;
    }
  }
  console.finish();
  // Typed text is echoed, and a typed word can be cut where a row wraps: only inputs that
  // hold no "nan" or "inf" anywhere are checked.
  if (!holdsLetters(text, "nan") && !holdsLetters(text, "inf") && mentionsNotANumber(out.str())) {
    fuzz::finding("the screen shows a value that is not a number");
  }
  return 0;
}
