#pragma once

// The options of a run, the same in both precisions: what the command line chose.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace korvelin
