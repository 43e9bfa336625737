#pragma once

// The files shipped with the program (the message file and the help file) are looked up in
// the current folder first, then in the folder of the running program, where the build puts
// them.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>
#include <vector>

namespace korvelin {

std::vector<std::filesystem::path> shippedFileFolders();

// Opens `name` in the first of `folders` that holds it as a regular file that can be read.
std::optional<std::ifstream> openShippedFile(const std::vector<std::filesystem::path>& folders,
                                             std::string_view name);

}  // namespace korvelin
