#pragma once

// The 80 x 25 text screen as the calculator sees it: characters with their colours, the
// cursor, wrapping and scrolling. The rows are a ring, so scrolling moves no text. Rows that
// are finished (scrolled off the top, cleared, or left at the end) are handed to a sink.
//
// A screen that writes a batch report keeps its rows in the report itself whenever it can:
// while everything on it was written in order in the default colour (each row from its first
// column, the cursor after the last text, nothing below it), the rows stand in the report's
// held text, each ended by its line end as it will be written, and the row leaving the top
// is simply no longer held. Text is then written once, where it goes. Anything else (a move
// back, colour) brings the rows back into the screen's own cells, and a clear or a screen's
// worth of rows written in order sends them to the report again.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/report_output.hpp"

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
    // A write of the report that holds the screen's rows failed.
    virtual void writeFailed() {}

   protected:
    RowSink() = default;
    RowSink(const RowSink&) = default;
    RowSink& operator=(const RowSink&) = default;
    ~RowSink() = default;
  };

  // Finished rows go to `sink` when there is one; it must outlive the screen. With `report`,
  // the buffer the sink writes to, the rows stand in the report whenever they can.
  explicit Screen(RowSink* sink = nullptr, ReportOutputBuffer* report = nullptr);

  // Writes printable text at the cursor. A character written in the last column leaves the
  // cursor there; the next character goes to the start of the following row (a line of
  // exactly 80 characters followed by a line end takes one row, not two).
  void put(std::string_view text, Attr attr) {
    // The usual case, kept short: default text on a row held in the report that ends before
    // the last column.
    if (held_ && attr == Attr::Default && !pendingWrap_ &&
        text.size() < static_cast<std::size_t>(kColumns + 1 - column_)) {
      putHeld(text);
      column_ += static_cast<int>(text.size());
      return;
    }
    putInModel(text, attr);
  }
  void newLine() {
    pendingWrap_ = false;
    column_ = 1;
    lineFeed();
  }
  // Rows of text, each followed by a line end, as put and newLine would write them one at a
  // time: row k is `rows` up to ends[k], from the end of the row before it. Rows held in the
  // report go there in one pass, with one look at the clock for them all.
  void putRows(std::string_view rows, std::span<const std::size_t> ends, Attr attr);
  // Rows and columns count from 1; positions outside the screen are brought onto it.
  void moveTo(int row, int column);
  void clear();
  // Hands the rows still on the screen to the sink, down to the last row holding text; they
  // stay on the screen.
  void finish();

  int row() const { return row_; }
  int column() const { return column_; }
  // The last column was written: the next character goes to the start of the next row.
  bool wrapPending() const { return pendingWrap_; }
  // The lowest row holding text, or the cursor's row when the cursor stands after text on it;
  // 0 for an empty screen.
  int lastUsedRow() const;
  Cell cell(int row, int column) const {
    if (held_) {
      const std::string_view text = heldRow(row);
      const auto at = static_cast<std::size_t>(column - 1);
      return Cell{at < text.size() ? text[at] : ' ', Attr::Default};
    }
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
    if (held_) {
      std::string_view text = heldRow(row);
      while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
      return text;
    }
    const Line& l = line(row);
    return std::string_view(l.chars.data(), l.textEnd());
  }
  void lineFeed() {
    if (held_) {
      heldLineFeed();
    } else if (row_ < kRows) {
      ++row_;
    } else {
      scroll();
    }
  }
  // Any text on rows not held, or text that needs more than the quick path.
  void putInModel(std::string_view text, Attr attr);
  // Any text: wraps at the last column, and keeps attributes.
  void putInPieces(std::string_view text, Attr attr);
  // The top row is finished; the rows below move up and a blank row comes in at the bottom.
  void scroll();
  // The top row `l`, handed on, comes in blank at the bottom. Once a screen's worth of rows
  // has scrolled off since the last text written out of order or in colour, every row was
  // written in order, and the rows go to the report.
  void scrolled(Line& l) {
    l.blank();
    top_ = top_ + 1 < kRows ? top_ + 1 : 0;
    if (report_ != nullptr && ++orderlyScrolls_ == kRows) holdRows();
  }
  // The line end goes after the text for the call, so that the sink takes the row in one piece.
  static void emit(RowSink& sink, Line& l, std::size_t end) {
    const char kept = l.chars[end];
    l.chars[end] = '\n';
    sink.takeRow(std::string_view(l.chars.data(), end + 1));
    l.chars[end] = kept;
  }
  void emitRowsFrom(int first);

  // Rows held in the report. Rows 1 to the cursor's stand there one after the other, each
  // from its position in rowStart_ (a ring like lines_): the rows above the cursor's without
  // trailing blanks and ended by '\n', the cursor's row open at the end of the report's text,
  // the cursor right after it (or on its last column with a wrap pending). The rows below
  // are blank, every cell has the default colour, and lines_ stay blank meanwhile.
  std::size_t& rowStart(int row) { return rowStart_[static_cast<std::size_t>(index(row))]; }
  std::size_t rowStart(int row) const { return rowStart_[static_cast<std::size_t>(index(row))]; }
  // A held row's text as written, without its line end; empty below the cursor.
  std::string_view heldRow(int row) const {
    if (row > row_) return {};
    const char* start = report_->at(rowStart(row));
    const char* end =
        row < row_ ? report_->at(rowStart(row + 1)) - 1 : report_->at(report_->position());
    return std::string_view(start, static_cast<std::size_t>(end - start));
  }
  // Ends the cursor's row: its trailing blanks dropped, then the line end.
  void closeHeldRow() {
    char* const end = report_->room(1);
    report_->endAt(closedRow(report_->at(rowStart(row_)), end));
  }
  // The row written from `start` to `end`, its trailing blanks dropped and its line end put
  // after it (room for which follows `end`); where it now ends.
  static char* closedRow(const char* start, char* end) {
    while (end != start && end[-1] == ' ')
      --end;
    *end++ = '\n';
    return end;
  }
  // The cursor's row ended and the cursor at the start of the next; at the bottom the top row
  // leaves the screen and is written with the report.
  void heldLineFeed() {
    closeHeldRow();
    if (nextHeldRow() && !report_->textFinished()) sink_->writeFailed();
  }
  // After the cursor's row was closed: the cursor at the start of the next row. True when the
  // top row left the screen for it (no longer held: the report may write it).
  bool nextHeldRow() {
    if (row_ < kRows) {
      ++row_;
      rowStart(row_) = report_->position();
      return false;
    }
    rowStart_[static_cast<std::size_t>(top_)] = report_->position();
    top_ = top_ + 1 < kRows ? top_ + 1 : 0;
    report_->holdFrom(rowStart_[static_cast<std::size_t>(top_)]);
    return true;
  }
  // Written at the cursor on a held row: fits before the last column, or fills it.
  void putHeld(std::string_view text) {
    char* end = report_->room(text.size());
    std::memcpy(end, text.data(), text.size());
    report_->endAt(end + text.size());
  }
  // The rows go to the report and are held there. Every row above the cursor's was written in
  // order, the cursor's holds nothing from the cursor on, and the rows below it are blank:
  // after a clear, or once a screen's worth of rows scrolled off in order.
  void holdRows();
  // The held rows into lines_, and out of the report.
  void bringRowsBack();
  // Copies the held rows into lines_.
  void copyHeldRows();
  // The held rows are finished as they stand, down to the last row holding text, and no
  // longer held.
  void releaseRows();

  std::array<Line, kRows> lines_;
  int top_ = 0;
  int row_ = 1;
  int column_ = 1;
  bool pendingWrap_ = false;
  RowSink* sink_;
  ReportOutputBuffer* report_;
  bool held_ = false;
  std::array<std::size_t, kRows> rowStart_{};
  // Rows scrolled off since the last text written out of order or in colour, counted up to a
  // screen's worth while rows are not held.
  int orderlyScrolls_ = 0;
};

}  // namespace korvelin
