// korvelin [OPTION]... [COMMAND-FILE]: the coordinate-geometry calculator.

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>
#include <ostream>
#include <string_view>

#include "app/options.hpp"
#include "core/errors.hpp"
#include "loop/program.hpp"
#include "message_total.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "platform/report_output.hpp"
#include "platform/shipped_files.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_env.hpp"

namespace {

// Writes the text of --help or --version; status 0, or 3 when it cannot be written.
int printed(std::string_view text) {
  std::cout << text << std::flush;
  return std::cout ? 0 : korvelin::reportLost(std::cerr, errno != 0 ? errno : EIO);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvelin;
  std::ios::sync_with_stdio(false);
  CommandLine line = parseCommandLine(argc, argv);
  ProgramOptions& options = line.options;
  options.shippedFolders = shippedFileFolders(KORVELIN_INSTALL_DATA_DIR);
  options.expectedMessageTotal = kMessageFileTotal;
  switch (line.request) {
    case CommandLine::Request::UsageError:
      std::cerr << "korvelin: " << line.error << '\n' << usageLine();
      return kExitUsage;
    case CommandLine::Request::Help:
      return printed(helpText());
    case CommandLine::Request::Version:
      return printed(versionText(KORVELIN_VERSION, options.shippedFolders));
    case CommandLine::Request::Run:
      break;
  }
  std::optional<CommandFile> commandFile;
  if (options.commandFile) {
    commandFile = openCommandFileOperand(*options.commandFile, std::cerr);
    if (!commandFile) return kExitUsage;
  }

  const bool terminalIn = ::isatty(STDIN_FILENO) != 0;
  const bool terminalOut = ::isatty(STDOUT_FILENO) != 0;
  options.keyboardIsTerminal = terminalIn;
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
  // A batch report goes out in large pieces; a terminal gets what the console flushes.
  ReportOutputBuffer reportBuffer(STDOUT_FILENO);
  std::ostream report(&reportBuffer);
  Console console(keyboard, mode == Console::Mode::Plain ? report : std::cout, mode, traits);
  console.watchSignals(signals);
  return runProgramInPrecision(options, console, std::cerr, std::move(commandFile));
}
