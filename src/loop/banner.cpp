#include "loop/banner.hpp"

#include <string>

#include "core/errors.hpp"
#include "loop/session.hpp"
#include "platform/shipped_files.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// Where the key prompt goes under the message: the last row but one, towards the right.
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 50;

}  // namespace

void showBanner(Session& s, double expectedTotal) {
  Console& c = s.console;
  const std::string& name = s.loop.messageFileName;
  auto in = openShippedFile(s.shippedFolders, name);
  if (!in) {
    s.fileNotFound(name);
    throw ProgramExit{kExitMessageFile, "message file " + name + " not found"};
  }
  c.clear();
  double total = 0;
  LineReader::Next next = in->next();
  for (; next == LineReader::Next::Line; next = in->next()) {
    c.printLine(in->line());
    for (const unsigned char ch : in->line())
      total += ch;
  }
  // A line too long for text leaves the rest unread, and the total short.
  const bool readFailed = next == LineReader::Next::Failed;
  in.reset();
  c.moveTo(kPromptRow, kPromptColumn);
  c.print("PRESS ANY KEY TO START");
  s.waitKey();
  if (readFailed) {
    c.newLine();
    s.fileNotFound(name);
    throw ProgramExit{kExitMessageFile, "cannot read the message file " + name};
  }
  if (total != expectedTotal) {
    c.newLine();
    c.printLine("THE MESSAGE FILE " + name + " HAS BEEN MODIFIED. RESTORE AND RERUN");
    throw ProgramExit{kExitMessageFile, "the message file " + name + " has been altered"};
  }
  c.clear();
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
