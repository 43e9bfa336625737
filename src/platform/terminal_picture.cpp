#include "platform/terminal_picture.hpp"

#include <sstream>
#include <string>
#include <string_view>

#include "platform/canvas.hpp"

namespace korvelin {

namespace {

// Alternate screen on (saving the cursor), cursor hidden, screen cleared.
constexpr std::string_view kEnter = "\x1b[?1049h\x1b[?25l\x1b[2J";
// Cursor shown, back to the text screen with its text and cursor.
constexpr std::string_view kLeave = "\x1b[?25h\x1b[?1049l";

}  // namespace

TerminalPicture::TerminalPicture(std::ostream& terminal, const Canvas& picture)
    : terminal_(terminal) {
  std::ostringstream cells;
  picture.writeBraille(cells);
  const std::string text = cells.str();
  terminal_ << kEnter;
  // Each row of cells goes to its own screen row, so that the last row does not scroll the
  // picture.
  int row = 1;
  for (size_t start = 0; start < text.size(); ++row) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    terminal_ << "\x1b[" << row << ";1H" << std::string_view(text).substr(start, end - start);
    start = end + 2;
  }
  terminal_.flush();
}

TerminalPicture::~TerminalPicture() {
  terminal_ << kLeave;
  terminal_.flush();
}

}  // namespace korvelin
