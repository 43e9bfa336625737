#include "loop/banner.hpp"

#include <fstream>
#include <string>

#include "loop/errors.hpp"
#include "loop/session.hpp"

namespace korvelin {

namespace {

std::optional<std::ifstream> openMessageFile(const std::vector<std::filesystem::path>& dirs,
                                             const std::string& name) {
  for (const auto& dir : dirs) {
    std::error_code ec;
    const auto path = dir / name;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::ifstream in(path, std::ios::binary);
    if (in) return in;
  }
  return std::nullopt;
}

}  // namespace

void showBanner(Session& s, const std::vector<std::filesystem::path>& searchDirs,
                double expectedTotal) {
  Console& c = s.console;
  const std::string& name = s.loop.messageFileName;
  auto in = openMessageFile(searchDirs, name);
  if (!in) {
    s.fail("FILE " + name + " NOT FOUND");
    throw ProgramExit{1};
  }
  c.clear();
  double total = 0;
  std::string line;
  while (std::getline(*in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    c.printLine(line);
    for (unsigned char ch : line)
      total += ch;
  }
  const bool readFailed = in->bad();
  in.reset();
  c.moveTo(24, 50);
  c.print("PRESS ANY KEY TO START");
  s.waitKey();
  if (readFailed) {
    c.newLine();
    s.fail("FILE " + name + " NOT FOUND");
    throw ProgramExit{1};
  }
  if (total != expectedTotal) {
    c.newLine();
    c.printLine("THE MESSAGE FILE " + name + " HAS BEEN MODIFIED. RESTORE AND RERUN");
    throw ProgramExit{1};
  }
  c.clear();
}

}  // namespace korvelin
