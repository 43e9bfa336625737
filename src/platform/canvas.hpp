#pragma once

// The 640 x 200 one-bit picture of the screen plot.

#include <array>
#include <bitset>
#include <filesystem>
#include <ostream>

namespace korvelin {

class Canvas {
 public:
  static constexpr int kWidth = 640;
  static constexpr int kHeight = 200;
  // `fullTurn` is one full turn in the angles of arc(): twice the pi the caller's angles are
  // computed with (the plot's, which differs between the calculator's precisions), so that an
  // arc swept by the plot ends where the plot's own angles say. The default is twice the
  // decimal pi 3.1415926536 of the default precision.
  explicit Canvas(double fullTurn = 2 * 3.1415926536) : fullTurn_(fullTurn) {}

  void clear();
  // Sets pixel (x, y) (clipped at the edges); (x, y) becomes the current drawing position.
  void setPixel(int x, int y);
  // Draws a line from the current drawing position to (x, y), both end pixels included,
  // clipped at the edges; (x, y) becomes the current drawing position.
  void lineTo(int x, int y);
  // Draws an elliptical arc centred at (cx, cy) with horizontal radius rx and vertical radius
  // rx * aspect, counter-clockwise on screen from `start` to `end` (radians, 0 pointing
  // right, pi/2 pointing up); a start above the end wraps through 0, a sweep is at most
  // the full turn. Clipped at the edges.
  void arc(int cx, int cy, int rx, double start, double end, double aspect = 0.5);

  bool pixel(int x, int y) const;

  // Saves the picture as a PNG of 640 x 400 pixels, black on white, screen row y drawn as
  // image rows 2y and 2y+1. Returns false when the file cannot be written.
  bool savePng(const std::filesystem::path& path) const;
  // Writes the picture as 25 rows of 80 Unicode braille cells (UTF-8): one dot for each block
  // of 4 pixels across by 2 down, lit when any pixel of the block is set; rows end in "\r\n".
  void writeBraille(std::ostream& out) const;

 private:
  std::array<std::bitset<kWidth>, kHeight> rows_{};
  int x_ = 0;
  int y_ = 0;
  double fullTurn_;
};

}  // namespace korvelin
