#pragma once

// The command line: korvelin [OPTION]... [COMMAND-FILE], read with getopt_long.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "loop/program_options.hpp"

namespace korvelin {

struct CommandLine {
  enum class Request { Run, Help, Version, UsageError };
  Request request = Request::Run;
  // Run: the options and the command file given (the shipped-file folders are not set here).
  ProgramOptions options;
  // UsageError: the reason, one line.
  std::string error;
};

// Reads the options and the operand. --help and --version end the reading where they stand;
// the first fault found is the usage error.
CommandLine parseCommandLine(int argc, char* argv[]);

// The line shown on standard error after a usage error.
std::string_view usageLine();
// The text of --help.
std::string_view helpText();
// The text of --version: the version, the licence and the data folder in use among `folders`.
std::string versionText(std::string_view version,
                        const std::vector<std::filesystem::path>& folders);

}  // namespace korvelin
