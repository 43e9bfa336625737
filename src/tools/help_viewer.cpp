#include "tools/help_viewer.hpp"

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "loop/session.hpp"
#include "platform/shipped_files.hpp"
#include "tools/commands.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

constexpr std::string_view kHelpFileName = "KORVELIN.HLP";
constexpr int kPageLines = 23;
constexpr int kTextColumn = 10;
constexpr int kTextWidth = 45;
constexpr int kPromptRow = 24;
constexpr int kPromptColumn = 40;

bool atEnd(std::ifstream& in) { return !in || in.peek() == std::ifstream::traits_type::eof(); }

// The key prompt of a page, on row 24 from column 40; returns the key pressed.
char pagePrompt(Session& s, std::string_view text) {
  s.console.moveTo(kPromptRow, kPromptColumn);
  s.console.print(text);
  return s.waitKey();
}

}  // namespace

void showHelpFile(Session& s, const std::vector<std::filesystem::path>& folders) {
  auto in = openShippedFile(folders, kHelpFileName);
  if (!in) {
    s.fileNotFound(kHelpFileName);
    return;
  }
  Console& c = s.console;
  c.clear();
  int shown = 0;
  std::string line;
  for (;;) {
    if (atEnd(*in)) {
      pagePrompt(s, "PRESS ANY KEY TO RETURN");
      break;
    }
    std::getline(*in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    c.moveToColumn(kTextColumn);
    c.printLine(std::string_view(line).substr(0, kTextWidth));
    if (++shown < kPageLines) continue;
    if (pagePrompt(s, "PRESS M FOR MORE, ANY KEY TO RETURN") != 'M') break;
    c.clear();
    shown = 0;
  }
  in.reset();
  c.clear();
}

void handleHelp(Session& s) { showHelpFile(s, s.shippedFolders); }

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
