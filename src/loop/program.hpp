#pragma once

// A whole run of the calculator, from the banner to STOP, on a given keyboard and screen.
// The options are the same for both precisions (core/precision.hpp); runProgram exists once
// for each, and runProgramInPrecision runs the one the options choose.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/precision.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {

// The precision the calculator keeps its values in: single precision is the default, double
// precision keeps every value in double precision.
enum class PrecisionMode { Single, Double };

struct ProgramOptions {
  // A command file to run as if XCF with this name had been typed at the first prompt.
  std::optional<std::string> commandFile;
  PrecisionMode precision = PrecisionMode::Single;
  // The store's highest point (--points=N): 1200, the default, up to 9999.
  int highestPoint = 1200;
  // The job's foot (--foot): the international foot, the default, or the US survey foot.
  bool usSurveyFoot = false;
  // Whether the session is journalled in KORVELIN.JNL (--no-journal: not).
  bool keepJournal = true;
  // Whether an unfinished session is restored without asking (--restore).
  bool restore = false;
  // Folders searched, in order, for the shipped message and help files.
  std::vector<std::filesystem::path> shippedFolders{"."};
  // The character-code total the message file must have.
  double expectedMessageTotal = 0;
  // Transcript tests of single commands leave the banner out.
  bool showBanner = true;
  // The keyboard is a terminal: a surveyor is there to answer whether to restore.
  bool keyboardIsTerminal = false;
};

// Runs the calculator until STOP or the end of the input; returns the exit status. The
// command file opened under the name options.commandFile runs first, as XCF runs it. A
// failure that ends the run is also reported on `errors`. Unqualified, runProgram is the one
// of the precision the caller is compiled in.
namespace single_precision {
int runProgram(const ProgramOptions& options, Console& console, std::ostream& errors,
               std::optional<CommandFile> commandFile);
}
namespace double_precision {
int runProgram(const ProgramOptions& options, Console& console, std::ostream& errors,
               std::optional<CommandFile> commandFile);
}

// Runs the calculator in the precision options.precision names.
inline int runProgramInPrecision(const ProgramOptions& options, Console& console,
                                 std::ostream& errors, std::optional<CommandFile> commandFile) {
  return options.precision == PrecisionMode::Double
             ? double_precision::runProgram(options, console, errors, std::move(commandFile))
             : single_precision::runProgram(options, console, errors, std::move(commandFile));
}

}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Opens the command file named on the command line, before anything is shown. nullopt when it
// cannot be opened, with the reason on `errors`: a usage error.
std::optional<CommandFile> openCommandFileOperand(const std::string& name, std::ostream& errors);

// The report cannot be written: the reason on `errors`; returns kExitReportLost.
int reportLost(std::ostream& errors, int error);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
