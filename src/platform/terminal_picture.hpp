#pragma once

// A picture shown on the terminal in place of the text screen: the terminal's alternate
// screen holds the picture as braille cells (ASCII marks where the terminal's characters are
// not Unicode) while the text screen waits underneath.

#include <string>
#include <vector>

namespace korvelin {

class Canvas;
class Console;

// The picture as 25 rows of 80 characters: braille cells in UTF-8, or ASCII marks for the
// upper and lower half of each cell (' ', '\'', '.', ':').
std::vector<std::string> pictureRows(const Canvas& picture, bool unicode);

// Shows `picture` on the console's terminal for as long as the object lives; then the
// terminal returns to the text screen, restoring its text and cursor.
class TerminalPicture {
 public:
  TerminalPicture(Console& console, const Canvas& picture);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

 private:
  Console& console_;
};

}  // namespace korvelin
