// korvelin [OPTION]... [COMMAND-FILE]: the coordinate-geometry calculator.

#include <fcntl.h>
#include <unistd.h>

#include <ext/stdio_filebuf.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <istream>
#include <optional>
#include <ostream>
#include <string_view>
#include <utility>

#include "app/options.hpp"
#include "app/run.hpp"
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

// A standard input or error that the caller closed gets /dev/null, so that no file the program
// opens takes its number: the keyboard would read the command file again, or a message meant for
// standard error land in the journal. A closed standard output stays closed: the report cannot
// be written, and the run ends with status 3 as for any other failed write.
void reserveStandardDescriptors() {
  for (const auto& [fd, flags] :
       {std::pair{STDIN_FILENO, O_RDONLY}, std::pair{STDERR_FILENO, O_WRONLY}}) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", flags);
    if (opened < 0 || opened == fd) continue;
    ::dup2(opened, fd);
    ::close(opened);
  }
}

}  // namespace

// A buffer of its own on a standard file descriptor, for the keyboard read as a stream or the
// terminal written by the console. Made only where it is used, in place of the buffers that
// unsyncing the standard streams from stdio would give all eight of them (a batch run's start-up
// would pay for 120 KB it never uses).
using DescriptorBuffer = __gnu_cxx::stdio_filebuf<char>;

int main(int argc, char** argv) {
  using namespace korvelin;
  reserveStandardDescriptors();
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
  std::optional<DescriptorBuffer> keyboardBuffer;
  std::optional<std::istream> keyboardStream;
  std::optional<StreamKeyboard> streamKeyboard;
  std::optional<TerminalKeyboard> terminalKeyboard;
  if (terminalIn) {
    terminalKeyboard.emplace(commandHistoryFile());
  } else {
    keyboardBuffer.emplace(STDIN_FILENO, std::ios::in, BUFSIZ);
    keyboardStream.emplace(&*keyboardBuffer);
    streamKeyboard.emplace(*keyboardStream, STDIN_FILENO);
  }
  Keyboard& keyboard = terminalKeyboard ? static_cast<Keyboard&>(*terminalKeyboard)
                                        : static_cast<Keyboard&>(*streamKeyboard);
  const TerminalTraits traits = terminalOut ? terminalTraits() : TerminalTraits{};
  const Console::Mode mode = !terminalOut              ? Console::Mode::Plain
                             : traits.cursorAddressing ? Console::Mode::Terminal
                                                       : Console::Mode::Line;
  // A batch report goes out in large pieces; a terminal gets what the console flushes.
  ReportOutputBuffer reportBuffer(STDOUT_FILENO);
  std::ostream report(&reportBuffer);
  std::optional<DescriptorBuffer> terminalBuffer;
  std::optional<std::ostream> terminal;
  if (mode != Console::Mode::Plain) {
    terminalBuffer.emplace(STDOUT_FILENO, std::ios::out, BUFSIZ);
    terminal.emplace(&*terminalBuffer);
  }
  Console console(keyboard, terminal ? *terminal : report, mode, traits);
  console.watchSignals(signals);
  return runProgramInPrecision(options, console, std::cerr, std::move(commandFile));
}
