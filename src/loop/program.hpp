#pragma once

// A whole run of the calculator, from the banner to STOP, on a given keyboard and screen.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/console.hpp"

namespace korvelin {

// The arithmetic of a session (--precision=single|double).
enum class PrecisionMode { Single, Double };

struct ProgramOptions {
  // A command file to run as if XCF with this name had been typed at the first prompt.
  std::optional<std::string> commandFile;
  // Folders searched, in order, for the shipped message and help files.
  std::vector<std::filesystem::path> shippedFolders{"."};
  // The character-code total the message file must have.
  double expectedMessageTotal = 0;
  // Transcript tests of single commands leave the banner out.
  bool showBanner = true;
  // The session journal KORVELIN.JNL in the current folder (--no-journal: none), and
  // --restore: an unfinished session is restored without asking.
  bool keepJournal = true;
  bool restore = false;
  PrecisionMode precision = PrecisionMode::Single;
  // The keyboard is a terminal: a surveyor is there to answer whether to restore.
  bool keyboardIsTerminal = false;
};

// Runs the calculator until STOP or the end of the input; returns the exit status.
int runProgram(const ProgramOptions& options, Console& console);

}  // namespace korvelin
