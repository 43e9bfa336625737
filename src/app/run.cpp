/*
 * Joins the loop to the command table of its own precision; the namespace macro decides which
 * runCalculator of run.hpp this defines.
 */
#include "app/run.hpp"

#include "app/command_table.hpp"
#include "loop/program.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

int runCalculator(const ProgramOptions& options, Console& console, std::ostream& errors,
                  std::optional<CommandFile> commandFile) {
  return runProgram(options, console, errors, std::move(commandFile), commandTable());
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
