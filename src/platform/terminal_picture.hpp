#pragma once

// A picture shown on the terminal in place of the text screen: the terminal's alternate
// screen holds the picture as braille cells while the text screen waits underneath.

#include <ostream>

namespace korvelin {

class Canvas;

// Shows `picture` on the alternate screen of `terminal` for as long as the object lives;
// then the terminal returns to the text screen, restoring its text and cursor.
class TerminalPicture {
 public:
  TerminalPicture(std::ostream& terminal, const Canvas& picture);
  ~TerminalPicture();
  TerminalPicture(const TerminalPicture&) = delete;
  TerminalPicture& operator=(const TerminalPicture&) = delete;

 private:
  std::ostream& terminal_;
};

}  // namespace korvelin
