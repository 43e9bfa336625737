#include "platform/shipped_files.hpp"

namespace korvelin {

std::vector<std::filesystem::path> shippedFileFolders() {
  std::vector<std::filesystem::path> folders{"."};
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) folders.push_back(self.parent_path());
  return folders;
}

std::optional<std::ifstream> openShippedFile(const std::vector<std::filesystem::path>& folders,
                                             std::string_view name) {
  for (const auto& folder : folders) {
    std::error_code ec;
    const auto path = folder / name;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    if (in) return in;
  }
  return std::nullopt;
}

}  // namespace korvelin
