// korvelin [COMMAND-FILE]: the coordinate-geometry calculator.

#include <unistd.h>

#include <iostream>
#include <optional>
#include <string_view>

#include "loop/program.hpp"
#include "message_total.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "platform/shipped_files.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_env.hpp"

namespace {

constexpr std::string_view kUsage =
    "usage: korvelin [COMMAND-FILE]\n"
    "KORVELIN, a coordinate-geometry calculator for land surveyors. With a command file\n"
    "it starts as if XCF with that name had been typed at the first prompt.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace korvelin;
  ProgramOptions options;
  if (argc > 1) {
    const std::string_view arg = argv[1];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "korvelin 1.0.0\n";
      return 0;
    }
    options.commandFile = std::string(arg);
  }
  options.shippedFolders = shippedFileFolders();
  options.expectedMessageTotal = kMessageFileTotal;

  std::ios::sync_with_stdio(false);
  const bool terminalIn = ::isatty(STDIN_FILENO) != 0;
  const bool terminalOut = ::isatty(STDOUT_FILENO) != 0;
  SignalWatch signals(terminalIn, terminalIn);
  StreamKeyboard streamKeyboard(std::cin, STDIN_FILENO);
  std::optional<TerminalKeyboard> terminalKeyboard;
  if (terminalIn) terminalKeyboard.emplace(commandHistoryFile());
  Keyboard& keyboard = terminalKeyboard ? static_cast<Keyboard&>(*terminalKeyboard)
                                        : static_cast<Keyboard&>(streamKeyboard);
  const TerminalTraits traits = terminalOut ? terminalTraits() : TerminalTraits{};
  const Console::Mode mode = !terminalOut              ? Console::Mode::Plain
                             : traits.cursorAddressing ? Console::Mode::Terminal
                                                       : Console::Mode::Line;
  Console console(keyboard, std::cout, mode, traits);
  console.watchSignals(signals);
  return runProgram(options, console);
}
