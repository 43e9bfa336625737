/*
 * Keeps a text screen with its cursor and passes on the rows that leave it. While held_ is set,
 * the rows stand as text at the end of the report buffer, and new text is appended there;
 * otherwise they stand in lines_. bringRowsBack() changes from the first form to the second when
 * appending no longer suffices, and holdRows() changes back.
 */
#include "platform/screen.hpp"

#include <algorithm>
#include <cstring>

namespace korvelin {

// A report needs a sink beside it, because a failed write is told through sink_.
Screen::Screen(RowSink* sink, ReportOutputBuffer* report) : sink_(sink), report_(report) {
  for (auto& l : lines_)
    l.blank();
  if (report_ != nullptr) holdRows();
}

void Screen::putInModel(std::string_view text, Attr attr) {
  // Default text on an uncoloured row that ends before the last column.
  const auto first = static_cast<std::size_t>(column_ - 1);
  // Text that just fills the row goes the longer way, which sets pendingWrap_.
  if (!held_ && attr == Attr::Default && !pendingWrap_ && !text.empty() &&
      text.size() < kColumns - first) {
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

void Screen::putInPieces(std::string_view text, Attr attr) {
  if (text.empty()) return;
  if (attr != Attr::Default) {
    // Held rows are plain text, with no place for an attribute.
    if (held_) bringRowsBack();
    orderlyScrolls_ = 0;
  }
  while (!text.empty()) {
    // The wrap waits for more text, so a row filled to its last column does not scroll the screen
    // by itself.
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 1;
      lineFeed();
    }
    // Fills the rest of the cursor's row in one piece.
    const auto first = static_cast<std::size_t>(column_ - 1);
    const std::size_t room = kColumns - first;
    const std::size_t n = std::min(room, text.size());
    if (held_) {
      putHeld(text.substr(0, n));
    } else {
      Line& l = line(row_);
      std::memcpy(l.chars.data() + first, text.data(), n);
      // On a row already coloured, default text must set its cells too, or it would take on the
      // colour it overwrites.
      if (attr != Attr::Default || l.coloured) {
        std::fill_n(l.attrs.data() + first, n, attr);
        l.coloured = l.coloured || attr != Attr::Default;
      }
      l.used = std::max(l.used, first + n);
    }
    text.remove_prefix(n);
    if (n == room) {
      column_ = kColumns;
      pendingWrap_ = true;
    } else {
      column_ += static_cast<int>(n);
    }
  }
}

// ends holds where each row stops in rows: "abcde" with ends 2 and 5 is the rows "ab" and "cde".
// The first row wider than the screen, and those after it, go through put().
void Screen::putRows(std::string_view rows, std::span<const std::size_t> ends, Attr attr) {
  std::size_t begin = 0;
  std::size_t k = 0;
  if (held_ && attr == Attr::Default && column_ == 1 && !pendingWrap_) {
    // Each row at most as wide as the screen is the cursor's row, closed: its text, its
    // trailing blanks dropped, its line end; at the bottom the top row leaves the screen.
    bool scrolledOff = false;
    for (; k < ends.size() && ends[k] - begin <= static_cast<std::size_t>(kColumns); ++k) {
      const std::size_t n = ends[k] - begin;
      char* const start = report_->room(n + 1);
      std::memcpy(start, rows.data() + begin, n);
      report_->endAt(closedRow(start, start + n));
      begin = ends[k];
      // nextHeldRow() stands first so that it runs for every row, even once scrolledOff is true.
      scrolledOff = nextHeldRow() || scrolledOff;
    }
    if (scrolledOff && !report_->textFinished()) sink_->writeFailed();
  }
  for (; k < ends.size(); ++k) {
    put(rows.substr(begin, ends[k] - begin), attr);
    newLine();
    begin = ends[k];
  }
}

void Screen::scroll() {
  Line& l = lines_[static_cast<std::size_t>(top_)];
  if (sink_ != nullptr) emit(*sink_, l, l.textEnd());
  scrolled(l);
}

void Screen::moveTo(int row, int column) {
  row = std::clamp(row, 1, kRows);
  column = std::clamp(column, 1, kColumns);
  if (held_) {
    // Further along the cursor's row, over blank cells: the blanks are written.
    if (row == row_ && column >= column_ && !pendingWrap_) {
      const auto blanks = static_cast<std::size_t>(column - column_);
      char* end = report_->room(blanks);
      std::memset(end, ' ', blanks);
      report_->endAt(end + blanks);
      column_ = column;
      return;
    }
    bringRowsBack();
  }
  orderlyScrolls_ = 0;
  pendingWrap_ = false;
  row_ = row;
  column_ = column;
}

void Screen::clear() {
  if (held_) {
    releaseRows();
  } else {
    emitRowsFrom(1);
  }
  for (auto& l : lines_)
    l.blank();
  top_ = 0;
  row_ = 1;
  column_ = 1;
  pendingWrap_ = false;
  orderlyScrolls_ = 0;
  // Only now, with the rows blank and the cursor home, since holdRows() copies all rows down to
  // the cursor.
  if (report_ != nullptr) holdRows();
}

void Screen::finish() {
  if (held_) {
    // Copied first, so that lines_ still shows the screen after its text has gone to the report.
    copyHeldRows();
    releaseRows();
  } else {
    emitRowsFrom(1);
  }
}

int Screen::lastUsedRow() const {
  int last = kRows;
  while (last > 0 && rowView(last).empty())
    --last;
  // The cursor's row counts once the cursor has left column 1, even if only blanks stand there; an
  // untouched screen gives 0.
  return column_ > 1 || pendingWrap_ ? std::max(last, row_) : last;
}

// Hands rows first..25 to the sink, leaving out the blank rows at the bottom of the screen.
void Screen::emitRowsFrom(int first) {
  if (sink_ == nullptr) return;
  int last = kRows;
  std::size_t lastEnd = 0;
  while (last >= first && (lastEnd = line(last).textEnd()) == 0)
    --last;
  // Blank rows between used ones are passed on too, which keeps the spacing.
  for (int r = first; r < last; ++r)
    emit(*sink_, line(r), line(r).textEnd());
  if (last >= first) emit(*sink_, line(last), lastEnd);
}

// What stands below or after the cursor must be blank, as it is not copied before lines_ is
// cleared.
void Screen::holdRows() {
  // Set before the copying: room() may write out older text and has to stop before these rows.
  report_->holdFrom(report_->position());
  for (int r = 1; r <= row_; ++r) {
    const Line& l = line(r);
    // The cursor's row keeps its trailing blanks, so that the text ends exactly at the cursor.
    const std::size_t size = r < row_ ? l.textEnd() : static_cast<std::size_t>(column_ - 1);
    rowStart(r) = report_->position();
    char* end = report_->room(size + 1);
    std::memcpy(end, l.chars.data(), size);
    end += size;
    if (r < row_) *end++ = '\n';
    report_->endAt(end);
  }
  // copyHeldRows() later fills in only each row's text and relies on blanks after it.
  for (auto& l : lines_)
    l.blank();
  held_ = true;
  orderlyScrolls_ = 0;
}

void Screen::copyHeldRows() {
  for (int r = 1; r <= row_; ++r) {
    const std::string_view text = heldRow(r);
    Line& l = line(r);
    std::memcpy(l.chars.data(), text.data(), text.size());
    l.used = text.size();
  }
}

void Screen::bringRowsBack() {
  copyHeldRows();
  // Takes the rows out of the report again, once copied; otherwise they would appear there twice.
  report_->endAt(report_->at(rowStart(1)));
  report_->holdNothing();
  held_ = false;
  orderlyScrolls_ = 0;
}

void Screen::releaseRows() {
  int last = row_;
  while (last > 0 && rowView(last).empty())
    --last;
  if (last == row_) {
    closeHeldRow();
  } else {
    // Cuts off the blank rows at the bottom: if rows 2 and 3 of three are blank, the text ends
    // where row 2 began.
    report_->endAt(report_->at(rowStart(last + 1)));
  }
  // Must come before textFinished(), which writes only up to held text.
  report_->holdNothing();
  held_ = false;
  if (!report_->textFinished()) sink_->writeFailed();
}

}  // namespace korvelin
