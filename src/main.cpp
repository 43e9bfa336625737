// korvelin [COMMAND-FILE]: the coordinate-geometry calculator.

#include <unistd.h>

#include <iostream>
#include <string_view>

#include "loop/program.hpp"
#include "message_total.hpp"
#include "platform/console.hpp"
#include "platform/exit_signals.hpp"
#include "platform/keyboard.hpp"
#include "platform/shipped_files.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: korvelin [--no-journal] [--restore] [--precision=single|double] [COMMAND-FILE]\n"
    "KORVELIN, a coordinate-geometry calculator for land surveyors. With a command file\n"
    "it starts as if XCF with that name had been typed at the first prompt.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace korvelin;
  ProgramOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "korvelin 1.0.0\n";
      return 0;
    }
    if (arg == "--no-journal") {
      options.keepJournal = false;
    } else if (arg == "--restore") {
      options.restore = true;
    } else if (arg == "--precision=single" || arg == "--precision=double") {
      options.precision = arg.ends_with("double") ? PrecisionMode::Double : PrecisionMode::Single;
    } else {
      options.commandFile = std::string(arg);
    }
  }
  options.shippedFolders = shippedFileFolders();
  options.expectedMessageTotal = kMessageFileTotal;

  std::ios::sync_with_stdio(false);
  const bool terminalIn = ::isatty(STDIN_FILENO) != 0;
  const bool terminalOut = ::isatty(STDOUT_FILENO) != 0;
  options.keyboardIsTerminal = terminalIn;
  installExitSignalHandlers(!terminalIn);
  StreamKeyboard streamKeyboard(std::cin);
  TerminalKeyboard terminalKeyboard;
  Keyboard& keyboard = terminalIn ? static_cast<Keyboard&>(terminalKeyboard)
                                  : static_cast<Keyboard&>(streamKeyboard);
  Console console(keyboard, std::cout,
                  terminalOut ? Console::Mode::Terminal : Console::Mode::Plain);
  return runProgram(options, console);
}
