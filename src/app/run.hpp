#pragma once

// A run of the calculator in the precision the options choose: runCalculator exists once for
// each precision and runs the loop (loop/program.hpp) on that precision's command table.

#include <optional>
#include <ostream>
#include <utility>

#include "core/precision.hpp"
#include "loop/program_options.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {

namespace single_precision {
int runCalculator(const ProgramOptions& options, Console& console, std::ostream& errors,
                  std::optional<CommandFile> commandFile);
}
namespace double_precision {
int runCalculator(const ProgramOptions& options, Console& console, std::ostream& errors,
                  std::optional<CommandFile> commandFile);
}

// Runs the calculator in the precision options.precision names; returns the exit status.
inline int runProgramInPrecision(const ProgramOptions& options, Console& console,
                                 std::ostream& errors, std::optional<CommandFile> commandFile) {
  return options.precision == PrecisionMode::Double
             ? double_precision::runCalculator(options, console, errors, std::move(commandFile))
             : single_precision::runCalculator(options, console, errors, std::move(commandFile));
}

}  // namespace korvelin
