/*
 * Turns a canvas into rows of text and keeps them on the console for the lifetime of one object.
 * The constructor picks braille or ASCII by what the console reports and hands over the finished
 * rows; the destructor takes the picture down, so the console must outlive the object.
 */
#include "platform/terminal_picture.hpp"

#include <sstream>
#include <string_view>

#include "platform/canvas.hpp"
#include "platform/console.hpp"

namespace korvelin {

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 8;

bool anyLit(const Canvas& picture, int x0, int y0, int height) {
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + kCellWidth; ++x) {
      if (picture.pixel(x, y)) return true;
    }
  }
  return false;
}

std::vector<std::string> asciiRows(const Canvas& picture) {
  constexpr std::string_view kMarks = " '.:";  // by upper half lit (1) and lower half lit (2)
  std::vector<std::string> rows;
  for (int y = 0; y < Canvas::kHeight; y += kCellHeight) {
    std::string row;
    for (int x = 0; x < Canvas::kWidth; x += kCellWidth) {
      // Lit only above gives 1, the apostrophe; only below gives 2, the full stop; both give 3,
      // the colon.
      const int mark = (anyLit(picture, x, y, kCellHeight / 2) ? 1 : 0) +
                       (anyLit(picture, x, y + kCellHeight / 2, kCellHeight / 2) ? 2 : 0);
      row.push_back(kMarks[static_cast<size_t>(mark)]);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<std::string> brailleRows(const Canvas& picture) {
  std::ostringstream cells;
  picture.writeBraille(cells);
  const std::string text = cells.str();
  std::vector<std::string> rows;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    rows.push_back(text.substr(start, end - start));
    // Steps over the two-character line end. For "A\r\nB" start goes 0, 3, 6, giving two rows; a
    // line end closing the text adds no empty row.
    start = end + 2;
  }
  return rows;
}

}  // namespace

std::vector<std::string> pictureRows(const Canvas& picture, bool unicode) {
  return unicode ? brailleRows(picture) : asciiRows(picture);
}

TerminalPicture::TerminalPicture(Console& console, const Canvas& picture) : console_(console) {
  console_.showPicture(pictureRows(picture, console_.unicode()));
}

TerminalPicture::~TerminalPicture() { console_.hidePicture(); }

}  // namespace korvelin
