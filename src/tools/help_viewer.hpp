#pragma once

// The help viewer: pages through the help file KORVELIN.HLP, 23 lines to a screen.

#include <filesystem>
#include <vector>

namespace korvelin {

class Session;

// The folders searched for the help file, in order: the current folder, then the folder of
// the running program (where the build puts the shipped help file).
std::vector<std::filesystem::path> helpFileFolders();

// Shows the help file found first among `folders`; a missing file is reported with the bell
// and "FILE KORVELIN.HLP NOT FOUND".
void showHelpFile(Session& s, const std::vector<std::filesystem::path>& folders);

}  // namespace korvelin
