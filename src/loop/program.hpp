#pragma once

// A whole run of the calculator, from the banner to STOP, on a given keyboard and screen, with
// the command table app/ puts together. The options are the same for both precisions
// (loop/program_options.hpp); runProgram exists once for each (app/run.hpp picks one).

#include <optional>
#include <ostream>
#include <string>

#include "core/precision.hpp"
#include "loop/command_table.hpp"
#include "loop/program_options.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Runs the calculator on `commands` until STOP or the end of the input; returns the exit
// status. The command file opened under the name options.commandFile runs first, as XCF runs
// it. A failure that ends the run is also reported on `errors`.
int runProgram(const ProgramOptions& options, Console& console, std::ostream& errors,
               std::optional<CommandFile> commandFile, CommandTable commands);

// Opens the command file named on the command line, before anything is shown. nullopt when it
// cannot be opened, with the reason on `errors`: a usage error.
std::optional<CommandFile> openCommandFileOperand(const std::string& name, std::ostream& errors);

// The report cannot be written: the reason on `errors`; returns kExitReportLost.
int reportLost(std::ostream& errors, int error);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
