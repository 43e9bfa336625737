#include "loop/program.hpp"

#include <cerrno>
#include <cstring>

#include "core/errors.hpp"
#include "loop/banner.hpp"
#include "loop/command_loop.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

std::optional<CommandFile> openCommandFileOperand(const std::string& name, std::ostream& errors) {
  errno = 0;
  auto file = CommandFile::open(name);
  if (!file) {
    errors << "korvelin: cannot open the command file '" << name
           << "': " << std::strerror(errno != 0 ? errno : ENOENT) << '\n';
  }
  return file;
}

int runProgram(const ProgramOptions& options, Console& console, std::ostream& errors,
               std::optional<CommandFile> commandFile, CommandTable commands) {
  // The function-key legend of the bottom row has no counterpart on a terminal or in a
  // report: all 25 rows hold text from the start, so switching it off needs nothing here.
  Session s(console, options.highestPoint);
  s.loop.commands = commands;
  int status = 0;
  std::string reason;
  try {
    s.shippedFolders = options.shippedFolders;
    s.foot = options.usSurveyFoot ? Foot::UsSurvey : Foot::International;
    if (options.showBanner) showBanner(s, options.expectedMessageTotal);
    s.journal.start(s,
                    JournalSettings{.keep = options.keepJournal,
                                    .restore = options.restore,
                                    .askAtKeyboard = options.keyboardIsTerminal,
                                    .doublePrecision = options.precision == PrecisionMode::Double,
                                    .highestPoint = options.highestPoint,
                                    .usSurveyFoot = options.usSurveyFoot});
    if (commandFile) runCommandFile(s, options.commandFile.value(), std::move(*commandFile));
    runCommandLoop(s);
  } catch (ProgramExit& exit) {
    status = exit.status;
    reason = std::move(exit.reason);
  } catch (const SignalExit& exit) {
    s.journal.closeForExit();
    console.exitAfterSignal(exit.signal);
  }
  // STOP and the end of the input end the session cleanly, once the last of the report has
  // been written; any other end keeps the journal, as does a report that could not be written.
  console.finish();
  if (status == 0 && console.writeError() == 0) {
    s.journal.endCleanly();
  } else {
    s.journal.closeForExit();
  }
  // Written after the screen is left, so that a terminal shows it below the last row.
  if (!reason.empty()) errors << "korvelin: " << reason << '\n';
  if (console.writeError() != 0) return reportLost(errors, console.writeError());
  return status;
}

int reportLost(std::ostream& errors, int error) {
  errors << "korvelin: cannot write the report: " << std::strerror(error) << '\n';
  return kExitReportLost;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
