#pragma once

// The 80 x 25 text screen as the calculator sees it: characters with their colours, the
// cursor, wrapping and scrolling. The rows are a ring, so scrolling moves no text. Rows that
// are finished (scrolled off the top, cleared, or left at the end) are handed to a sink.

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace korvelin {

enum class Attr : unsigned char { Default, Reverse, Green };

struct Cell {
  char ch = ' ';
  Attr attr = Attr::Default;
};

class Screen {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  // Receives the text of a finished row, trailing blanks dropped.
  using RowSink = std::function<void(std::string_view)>;

  explicit Screen(RowSink sink = {});

  // Writes printable text at the cursor. A character written in the last column leaves the
  // cursor there; the next character goes to the start of the following row (a line of
  // exactly 80 characters followed by a line end takes one row, not two).
  void put(std::string_view text, Attr attr);
  void newLine();
  // Rows and columns count from 1; positions outside the screen are brought onto it.
  void moveTo(int row, int column);
  void clear();
  // Hands the rows still on the screen to the sink, down to the last row holding text.
  void finish();

  int row() const { return row_; }
  int column() const { return column_; }
  // The last column was written: the next character goes to the start of the next row.
  bool wrapPending() const { return pendingWrap_; }
  // The lowest row holding text, or the cursor's row when the cursor stands after text on it;
  // 0 for an empty screen.
  int lastUsedRow() const;
  Cell cell(int row, int column) const {
    const Line& l = line(row);
    return Cell{l.chars[column - 1], l.attrs[column - 1]};
  }
  std::string rowText(int row) const { return std::string(rowView(row)); }

 private:
  struct Line {
    std::array<char, kColumns> chars;
    std::array<Attr, kColumns> attrs;
    // Columns past `used` are blank; attributes other than the default stand only on a row
    // marked `coloured`. So a batch report, which writes rows of default text, blanks no
    // more than it wrote, looks for trailing blanks only there, and keeps no attributes.
    std::size_t used = kColumns;
    bool coloured = true;
    void blank() {
      std::fill_n(chars.begin(), used, ' ');
      if (coloured) attrs.fill(Attr::Default);
      used = 0;
      coloured = false;
    }
  };
  Line& line(int row) { return lines_[(top_ + row - 1) % kRows]; }
  const Line& line(int row) const { return lines_[(top_ + row - 1) % kRows]; }
  // The row's text without its trailing blanks.
  std::string_view rowView(int row) const;
  void lineFeed();
  void emit(int row) {
    if (sink_) sink_(rowView(row));
  }
  void emitRowsFrom(int first);

  std::array<Line, kRows> lines_;
  int top_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  RowSink sink_;
};

}  // namespace korvelin
