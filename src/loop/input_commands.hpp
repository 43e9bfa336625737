#pragma once

#include <string>

#include "core/precision.hpp"
#include "platform/command_file.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// XCF with the name given: an empty name, a single blank or the name of the open command
// file resumes the open file (if any); another name closes the open file and takes input
// from the new one. A file that cannot be opened gives "FILE name NOT FOUND", and input comes
// from the keyboard with no command file open.
void startCommandFile(Session& s, const std::string& name);

// Takes input from `file`, opened under `name`, as XCF does (the command-line argument).
void runCommandFile(Session& s, const std::string& name, CommandFile file);

// The failure of a file command: bell, "FILE name NOT FOUND", input from the keyboard.
void reportFileNotFound(Session& s, const std::string& name);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
