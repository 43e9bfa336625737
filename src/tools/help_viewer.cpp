#include "tools/help_viewer.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loop/session.hpp"
#include "platform/line_reader.hpp"
#include "platform/shipped_files.hpp"
#include "tools/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr std::string_view kHelpFileName = "KORVELIN.HLP";
constexpr int kPageLines = 23;
constexpr int kTextColumn = 10;
constexpr int kTextWidth = 45;
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 40;

// The key prompt of a page, on row 24 from column 40; returns the key pressed.
char pagePrompt(Session& s, std::string_view text) {
  s.console.moveTo(kPromptRow, kPromptColumn);
  s.console.print(text);
  return s.waitKey();
}

// Shows the page that starts where `in` stands; false when the file ended on it.
bool showPage(Session& s, LineReader& in) {
  Console& c = s.console;
  for (int shown = 0; shown < kPageLines; ++shown) {
    if (in.next() != LineReader::Next::Line) return false;
    c.moveToColumn(kTextColumn);
    c.printLine(in.line().substr(0, kTextWidth));
  }
  return true;
}

}  // namespace

// At a full page M pages on, B or Page Up back to the page before (the first page stays),
// any other key returns; the last page returns on any key. Going back reads the file again
// from where that page began.
void showHelpFile(Session& s, const std::vector<std::filesystem::path>& folders) {
  auto in = openShippedFile(folders, kHelpFileName);
  if (!in) {
    s.fileNotFound(kHelpFileName);
    return;
  }
  Console& c = s.console;
  c.clear();
  std::vector<LineReader::Position> pageStarts{in->position()};
  for (;;) {
    if (!showPage(s, *in)) {
      pagePrompt(s, "PRESS ANY KEY TO RETURN");
      break;
    }
    const char key = pagePrompt(s, "PRESS M FOR MORE, ANY KEY TO RETURN");
    if (key == 'M') {
      pageStarts.push_back(in->position());
    } else if (key == 'B' || key == kPageUpKey) {
      if (pageStarts.size() > 1) pageStarts.pop_back();
      in->seek(pageStarts.back());
    } else {
      break;
    }
    c.clear();
  }
  in.reset();
  c.clear();
}

void handleHelp(Session& s) { showHelpFile(s, s.shippedFolders); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
