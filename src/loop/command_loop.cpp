#include "loop/command_loop.hpp"

#include <cstddef>
#include <utility>

#include "core/errors.hpp"
#include "loop/command_frame.hpp"
#include "loop/command_table.hpp"
#include "loop/commands.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr std::string_view kSeparator = "*********************";

enum class Mnemonic { Read, FileEnded, InputEnded };

// The mnemonic of a pass, from the keyboard or the command file: read, or the command file
// ended and the pass begins anew, or the keyboard input ended.
Mnemonic readMnemonic(Session& s) {
  CommandLoopState& loop = s.loop;
  if (loop.inputSource == InputSource::KB) {
    for (;;) {
      try {
        auto items = s.keyboardItemsOrEnd("OPTION? ", 1, std::nullopt, LineHistory::Commands);
        if (!items) return Mnemonic::InputEnded;
        loop.currentCommand = std::move(items->front());
        return Mnemonic::Read;
      } catch (const InputCancelled&) {
        s.console.printLine("TYPE STOP TO END");
      }
    }
  }
  s.safePoint();
  if (!s.commandFile || s.commandFile->atEnd()) {
    s.console.printLine("END OF COMMAND FILE REACHED");
    s.closeCommandFile();
    return Mnemonic::FileEnded;
  }
  loop.currentCommand = s.commandFile->readItem();
  s.console.printLine(loop.currentCommand);
  return Mnemonic::Read;
}

// What a command may change besides the points, their attributes and the registers: the plot
// list's counts and the drawing it leaves for the next prompt. The entries themselves come
// back from the session journal, which keeps the list as the last command left it.
struct PlotMark {
  int pending;
  int last;
  void (*beforeNextPrompt)(Session&);
};

void takeBack(Session& s, const PlotMark& plot) {
  s.points.rollback();
  s.attributes.rollback();
  s.registers.rollback();
  s.journal.restorePlot(s);
  s.loop.pendingPlotCount = plot.pending;
  s.loop.lastPlotCount = plot.last;
  s.loop.beforeNextPrompt = plot.beforeNextPrompt;
}

}  // namespace

void runCommand(Session& s, void (*handler)(Session&)) {
  s.points.beginUndoLog();
  s.attributes.beginFirstWrites();
  s.registers.beginFirstWrites();
  const PlotMark plot{s.loop.pendingPlotCount, s.loop.lastPlotCount, s.loop.beforeNextPrompt};
  try {
    handler(s);
  } catch (const ArithmeticFault&) {
    takeBack(s, plot);
    s.fail("NO SOLUTION");
  } catch (const InvalidData&) {
    takeBack(s, plot);
    s.invalidData();
  } catch (const UndefinedPoint& u) {
    takeBack(s, plot);
    reportUndefinedPoint(s, u, false);
  } catch (...) {
    // Anything else that ends the command (Ctrl-C at a question, the end of the input, a
    // signal, a failed write) takes back all it changed, and the journal records just that.
    takeBack(s, plot);
    s.journal.afterCommand(s);
    throw;
  }
  s.journal.afterCommand(s);
}

namespace {

// False when the session ends: STOP, or the end of the input at the prompt.
bool runPass(Session& s) {
  s.safePoint();
  CommandLoopState& loop = s.loop;
  loop.previousCommand = loop.currentCommand;
  loop.repeatIndicator = loop.repeatRequest;
  if (loop.repeatRequest == kRepeatRequested) {
    loop.repeatRequest = kRepeatNotRequested;
  } else {
    loop.runningAreaTotal = 0;
    if (loop.beforeNextPrompt) std::exchange(loop.beforeNextPrompt, nullptr)(s);
    s.console.printLine(kSeparator);
    switch (readMnemonic(s)) {
      case Mnemonic::Read:
        break;
      case Mnemonic::FileEnded:
        return true;
      case Mnemonic::InputEnded:
        return false;
    }
    if ((loop.currentCommand.empty() || loop.currentCommand == " ") &&
        !loop.commandFileName.empty()) {
      loop.inputSource = InputSource::FILE;
      loop.currentCommand = loop.previousCommand;
    }
    const auto number = findCommand(loop.commands, loop.currentCommand);
    if (!number) {
      s.fail("INVALID OPTION");
      if (loop.inputSource == InputSource::FILE) s.closeCommandFile();
      return true;
    }
    loop.commandNumber = *number;
  }
  runCommand(s, loop.commands[static_cast<std::size_t>(loop.commandNumber - 1)].handler);
  return !loop.stopped;
}

// A pass, Ctrl-C included; false when the session ends.
bool runPassToItsEnd(Session& s) {
  try {
    return runPass(s);
  } catch (const InputCancelled&) {
    // Ctrl-C ends the command as the quit answer does.
    s.commandCancelled();
    return true;
  }
}

}  // namespace

void runCommandPass(Session& s) {
  if (!runPassToItsEnd(s)) throw ProgramExit{0};
}

void runCommandLoop(Session& s) {
  while (runPassToItsEnd(s)) {
  }
}

void handleStop(Session& s) { s.loop.stopped = true; }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
