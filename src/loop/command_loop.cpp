#include "loop/command_loop.hpp"

#include "loop/command_table.hpp"
#include "loop/errors.hpp"
#include "loop/session.hpp"
#include "tools/plot.hpp"

namespace korvelin {

namespace {

constexpr std::string_view kSeparator = "*********************";

// Steps 7 and 8 of a pass: the mnemonic from the keyboard or the command file. Returns false
// when the command file ended and the pass begins anew.
bool readMnemonic(Session& s) {
  CommandLoopState& loop = s.loop;
  if (loop.inputSource == InputSource::KB) {
    loop.currentCommand = s.keyboardItem("OPTION? ");
    return true;
  }
  if (!s.commandFile || s.commandFile->atEnd()) {
    s.console.printLine("END OF COMMAND FILE REACHED");
    s.closeCommandFile();
    return false;
  }
  loop.currentCommand = s.commandFile->readItem();
  s.console.printLine(loop.currentCommand);
  return true;
}

}  // namespace

void runCommand(Session& s, void (*handler)(Session&)) {
  s.points.beginJournal();
  const Registers registers = s.registers;
  try {
    handler(s);
  } catch (const ArithmeticFault&) {
    s.points.rollback();
    s.registers = registers;
    s.fail("NO SOLUTION");
  }
  s.journal.afterCommand(s, registers);
}

void runCommandPass(Session& s) {
  s.atSafePoint();
  CommandLoopState& loop = s.loop;
  loop.previousCommand = loop.currentCommand;
  loop.repeatIndicator = loop.repeatRequest;
  if (loop.repeatRequest == 2) {
    loop.repeatRequest = 1;
  } else {
    loop.runningAreaTotal = 0;
    if (loop.pendingPlotCount > 0) {
      drawPlot(s);
      loop.lastPlotCount = loop.pendingPlotCount;
      loop.pendingPlotCount = 0;
    }
    s.console.printLine(kSeparator);
    if (!readMnemonic(s)) return;
    if ((loop.currentCommand.empty() || loop.currentCommand == " ") &&
        !loop.commandFileName.empty()) {
      loop.inputSource = InputSource::FILE;
      loop.currentCommand = loop.previousCommand;
    }
    const auto number = findCommand(loop.currentCommand);
    if (!number) {
      s.fail("INVALID OPTION");
      if (loop.inputSource == InputSource::FILE) s.closeCommandFile();
      return;
    }
    loop.commandNumber = *number;
  }
  runCommand(s, CommandTable[loop.commandNumber - 1].handler);
}

void runCommandLoop(Session& s) {
  for (;;)
    runCommandPass(s);
}

void handleStop(Session&) { throw ProgramExit{0}; }

}  // namespace korvelin
