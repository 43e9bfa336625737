#pragma once

// A whole run of the calculator, from the banner to STOP, on a given keyboard and screen.
// The options are the same for both precisions (core/precision.hpp); runProgram exists once
// for each, and runProgramInPrecision runs the one the options choose.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/precision.hpp"
#include "platform/console.hpp"

namespace korvelin {

// The precision the calculator keeps its values in: single precision is the default, double
// precision keeps every value in double precision.
enum class PrecisionMode { Single, Double };

struct ProgramOptions {
  // A command file to run as if XCF with this name had been typed at the first prompt.
  std::optional<std::string> commandFile;
  PrecisionMode precision = PrecisionMode::Single;
  // Folders searched, in order, for the shipped message and help files.
  std::vector<std::filesystem::path> shippedFolders{"."};
  // The character-code total the message file must have.
  double expectedMessageTotal = 0;
  // Transcript tests of single commands leave the banner out.
  bool showBanner = true;
};

// Runs the calculator until STOP or the end of the input; returns the exit status. Unqualified,
// runProgram is the one of the precision the caller is compiled in.
namespace single_precision {
int runProgram(const ProgramOptions& options, Console& console);
}
namespace double_precision {
int runProgram(const ProgramOptions& options, Console& console);
}

// Runs the calculator in the precision options.precision names.
inline int runProgramInPrecision(const ProgramOptions& options, Console& console) {
  return options.precision == PrecisionMode::Double
             ? double_precision::runProgram(options, console)
             : single_precision::runProgram(options, console);
}

}  // namespace korvelin
