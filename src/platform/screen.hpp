#pragma once

// The 80 x 25 text screen as the calculator sees it: characters with their colours, the
// cursor, wrapping and scrolling. The rows are a ring, so scrolling moves no text. Rows that
// are finished (scrolled off the top, cleared, or left at the end) are handed to a sink.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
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

  // Receives the finished rows, one at a time.
  class RowSink {
   public:
    // `line` is the row's text, trailing blanks dropped, followed by '\n'; it stays valid
    // only for the call.
    virtual void takeRow(std::string_view line) = 0;

   protected:
    RowSink() = default;
    RowSink(const RowSink&) = default;
    RowSink& operator=(const RowSink&) = default;
    ~RowSink() = default;
  };

  // Finished rows go to `sink` when there is one; it must outlive the screen.
  explicit Screen(RowSink* sink = nullptr);

  // Writes printable text at the cursor. A character written in the last column leaves the
  // cursor there; the next character goes to the start of the following row (a line of
  // exactly 80 characters followed by a line end takes one row, not two).
  void put(std::string_view text, Attr attr) {
    // The usual case, kept short: default text on an uncoloured row that ends before the
    // last column.
    const auto first = static_cast<std::size_t>(column_ - 1);
    if (attr == Attr::Default && !pendingWrap_ && !text.empty() && text.size() < kColumns - first) {
      Line& l = line(row_);
      if (!l.coloured) {
        std::memcpy(l.chars.data() + first, text.data(), text.size());
        l.used = std::max(l.used, first + text.size());
        column_ += static_cast<int>(text.size());
        return;
      }
    }
    putInPieces(text, attr);
  }
  void newLine() {
    pendingWrap_ = false;
    column_ = 1;
    lineFeed();
  }
  // The same, for a caller that knows its sink's final type: a row scrolled off goes to it by
  // a direct call. `sink` must be the screen's own.
  template <class Sink>
  void newLine(Sink& sink) {
    pendingWrap_ = false;
    column_ = 1;
    if (row_ < kRows) {
      ++row_;
      return;
    }
    Line& l = lines_[static_cast<std::size_t>(top_)];
    emit(sink, l, l.textEnd());
    scrolled(l);
  }
  // Rows and columns count from 1; positions outside the screen are brought onto it.
  void moveTo(int row, int column);
  void clear();
  // Hands the rows still on the screen to the sink, down to the last row holding text.
  void finish() { emitRowsFrom(1); }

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
    // One place more than the row has columns: the line end stands there, after the text,
    // while the row is handed to the sink.
    std::array<char, kColumns + 1> chars;
    std::array<Attr, kColumns> attrs;
    // Columns past `used` are blank; attributes other than the default stand only on a row
    // marked `coloured`. So a batch report, which writes rows of default text, looks for
    // trailing blanks only as far as it wrote and keeps no attributes. A new line counts as
    // coloured until its first blanking.
    std::size_t used = 0;
    bool coloured = true;
    // The length of the text without its trailing blanks.
    std::size_t textEnd() const {
      std::size_t end = used;
      while (end > 0 && chars[end - 1] == ' ')
        --end;
      return end;
    }
    // Blanks every column: a fixed length costs fewer instructions than the length written.
    void blank() {
      chars.fill(' ');
      if (coloured) attrs.fill(Attr::Default);
      used = 0;
      coloured = false;
    }
  };
  // The ring index of a screen row (1..25) without a division.
  int index(int row) const {
    const int i = top_ + row - 1;
    return i < kRows ? i : i - kRows;
  }
  Line& line(int row) { return lines_[static_cast<std::size_t>(index(row))]; }
  const Line& line(int row) const { return lines_[static_cast<std::size_t>(index(row))]; }
  // The row's text without its trailing blanks.
  std::string_view rowView(int row) const {
    const Line& l = line(row);
    return std::string_view(l.chars.data(), l.textEnd());
  }
  void lineFeed() {
    if (row_ < kRows) {
      ++row_;
    } else {
      scroll();
    }
  }
  // Any text: wraps at the last column, and keeps attributes.
  void putInPieces(std::string_view text, Attr attr);
  // The top row is finished; the rows below move up and a blank row comes in at the bottom.
  void scroll();
  // The top row `l`, handed on, comes in blank at the bottom.
  void scrolled(Line& l) {
    l.blank();
    top_ = top_ + 1 < kRows ? top_ + 1 : 0;
  }
  // The line end goes after the text for the call, so that the sink takes the row in one piece.
  template <class Sink>
  static void emit(Sink& sink, Line& l, std::size_t end) {
    const char kept = l.chars[end];
    l.chars[end] = '\n';
    sink.takeRow(std::string_view(l.chars.data(), end + 1));
    l.chars[end] = kept;
  }
  void emitRowsFrom(int first);

  std::array<Line, kRows> lines_;
  int top_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  RowSink* sink_;
};

}  // namespace korvelin
