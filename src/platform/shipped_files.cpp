/*
 * Builds the ordered list of folders and walks it until one yields a readable file; file system
 * queries report through error codes, so a failed one moves the search on instead of throwing.
 */
#include "platform/shipped_files.hpp"

namespace korvelin {

std::vector<std::filesystem::path> shippedFileFolders(const std::filesystem::path& installFolder) {
  std::vector<std::filesystem::path> folders{"."};
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    folders.push_back(self.parent_path());
    // Normalising works on the path's text alone: a program in /opt/k/bin gives
    // /opt/k/share/korvelin.
    folders.push_back((self.parent_path() / ".." / "share" / "korvelin").lexically_normal());
  }
  folders.push_back(installFolder);
  return folders;
}

std::optional<LineReader> openShippedFile(const std::vector<std::filesystem::path>& folders,
                                          std::string_view name) {
  for (const auto& folder : folders) {
    std::error_code ec;
    const auto path = folder / name;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    LineReader in(path.string());
    if (in.opened()) return in;
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> shippedFileFolder(
    const std::vector<std::filesystem::path>& folders, std::string_view name) {
  for (const auto& folder : folders) {
    // A one-folder list puts each folder through the same tests as the real lookup, so both settle
    // on the same one.
    if (!openShippedFile({folder}, name)) continue;
    std::error_code ec;
    const auto absolute = std::filesystem::weakly_canonical(folder, ec);
    return ec ? folder : absolute;
  }
  return std::nullopt;
}

}  // namespace korvelin
