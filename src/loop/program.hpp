#pragma once

// A whole run of the calculator, from the banner to STOP, on a given keyboard and screen.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "loop/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {

// The arithmetic of the computations: single precision is the default, double precision keeps
// every value in double precision.
enum class PrecisionMode { Single, Double };

struct ProgramOptions {
  // A command file to run as if XCF with this name had been typed at the first prompt.
  std::optional<std::string> commandFile;
  PrecisionMode precision = PrecisionMode::Single;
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

// Opens the command file named on the command line, before anything is shown. nullopt when it
// cannot be opened, with the reason on `errors`: a usage error.
std::optional<CommandFile> openCommandFileOperand(const std::string& name, std::ostream& errors);

// Runs the calculator until STOP or the end of the input; returns the exit status. The
// command file opened under the name options.commandFile runs first, as XCF runs it. A
// failure that ends the run is also reported on `errors`.
int runProgram(const ProgramOptions& options, Console& console, std::ostream& errors,
               std::optional<CommandFile> commandFile);

// The report cannot be written: the reason on `errors`; returns kExitReportLost.
int reportLost(std::ostream& errors, int error);

}  // namespace korvelin
