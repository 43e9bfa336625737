#include "loop/program.hpp"

#include "loop/banner.hpp"
#include "loop/command_loop.hpp"
#include "loop/errors.hpp"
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
    s.journal.start(s,
                    JournalSettings{.keep = options.keepJournal,
                                    .restore = options.restore,
                                    .askAtKeyboard = options.keyboardIsTerminal,
                                    .doublePrecision = options.precision == PrecisionMode::Double});
    if (options.commandFile) startCommandFile(s, *options.commandFile);
    runCommandLoop(s);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  // STOP and the end of the input end the session cleanly; any other end keeps the journal.
  if (status == 0) {
    s.journal.endCleanly();
  } else {
    s.journal.closeForExit();
  }
  console.finish();
  return status;
}

}  // namespace korvelin
