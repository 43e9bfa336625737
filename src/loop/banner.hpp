#pragma once

#include <filesystem>
#include <vector>

namespace korvelin {

class Session;

// Shows the message file found first among `searchDirs` (under the session's message file
// name), waits for a key and checks the file's character-code total against `expectedTotal`.
// A missing, unreadable or altered file ends the program with status 1.
void showBanner(Session& s, const std::vector<std::filesystem::path>& searchDirs,
                double expectedTotal);

}  // namespace korvelin
