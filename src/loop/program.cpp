#include "loop/program.hpp"

#include "core/errors.hpp"
#include "loop/banner.hpp"
#include "loop/command_loop.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"

namespace korvelin {

int runProgram(const ProgramOptions& options, Console& console) {
  // The function-key legend of the bottom row has no counterpart on a terminal or in a
  // report: all 25 rows hold text from the start, so switching it off needs nothing here.
  Session s(console);
  int status = 0;
  try {
    s.shippedFolders = options.shippedFolders;
    if (options.showBanner) showBanner(s, options.expectedMessageTotal);
    if (options.commandFile) startCommandFile(s, *options.commandFile);
    runCommandLoop(s);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const SignalExit& exit) {
    console.exitAfterSignal(exit.signal);
  }
  console.finish();
  return status;
}

}  // namespace korvelin
