// The plot preview for a terminal whose characters are not Unicode: ASCII marks for the upper
// and lower half of each character cell.

#include <gtest/gtest.h>

#include "platform/canvas.hpp"
#include "platform/terminal_picture.hpp"

namespace korvelin {
namespace {

TEST(AsciiPreview, MarksTheHalfOfEachCellThatHoldsADot) {
  Canvas picture;
  picture.setPixel(0, 0);      // upper half of the first cell
  picture.setPixel(639, 199);  // lower half of the last cell
  picture.setPixel(320, 3);    // cell 40 of row 1, upper half ...
  picture.setPixel(327, 4);    // ... and lower half
  const auto rows = pictureRows(picture, false);
  ASSERT_EQ(rows.size(), 25u);
  for (const auto& row : rows)
    ASSERT_EQ(row.size(), 80u);
  EXPECT_EQ(rows[0][0], '\'');
  EXPECT_EQ(rows[24][79], '.');
  EXPECT_EQ(rows[0][40], ':');
  int marks = 0;
  for (const auto& row : rows) {
    for (char c : row)
      marks += c != ' ';
  }
  EXPECT_EQ(marks, 3);
}

}  // namespace
}  // namespace korvelin
