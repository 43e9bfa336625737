#pragma once

// The files shipped with the program (the message file and the help file) are looked up in
// the current folder first, then in the folder of the running program (where the build puts
// them), then in ../share/korvelin beside that folder (an installed program, wherever its
// tree was put), then in the data folder the program was built to be installed with.

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/line_reader.hpp"

namespace korvelin {

// The folders searched, in order; `installFolder` is the install data folder built in.
std::vector<std::filesystem::path> shippedFileFolders(const std::filesystem::path& installFolder);

// Opens `name` in the first of `folders` that holds it as a regular file that can be read, for
// its text lines.
std::optional<LineReader> openShippedFile(const std::vector<std::filesystem::path>& folders,
                                          std::string_view name);

// The folder, made absolute, from which openShippedFile would open `name`.
std::optional<std::filesystem::path> shippedFileFolder(
    const std::vector<std::filesystem::path>& folders, std::string_view name);

}  // namespace korvelin
