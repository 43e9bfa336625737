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
#include "loop/program_options.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {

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
