#include "platform/screen.hpp"

#include <algorithm>

namespace korvelin {

Screen::Screen(RowSink sink) : sink_(std::move(sink)) { scratch_.reserve(kColumns); }

void Screen::put(std::string_view text, Attr attr) {
  for (char c : text) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 1;
      lineFeed();
    }
    line(row_)[column_ - 1] = Cell{c, attr};
    if (column_ == kColumns) {
      pendingWrap_ = true;
    } else {
      ++column_;
    }
  }
}

void Screen::newLine() {
  pendingWrap_ = false;
  column_ = 1;
  lineFeed();
}

void Screen::lineFeed() {
  if (row_ < kRows) {
    ++row_;
    return;
  }
  emit(1);
  line(1).fill(Cell{});
  top_ = (top_ + 1) % kRows;
}

void Screen::moveTo(int row, int column) {
  pendingWrap_ = false;
  row_ = std::clamp(row, 1, kRows);
  column_ = std::clamp(column, 1, kColumns);
}

void Screen::clear() {
  emitRowsFrom(1);
  for (auto& l : lines_)
    l.fill(Cell{});
  top_ = 0;
  moveTo(1, 1);
}

void Screen::finish() { emitRowsFrom(1); }

std::string Screen::rowText(int row) const {
  const Line& l = line(row);
  int end = kColumns;
  while (end > 0 && l[end - 1].ch == ' ')
    --end;
  std::string text(static_cast<size_t>(end), ' ');
  for (int i = 0; i < end; ++i)
    text[i] = l[i].ch;
  return text;
}

void Screen::emit(int row) {
  if (!sink_) return;
  const Line& l = line(row);
  int end = kColumns;
  while (end > 0 && l[end - 1].ch == ' ')
    --end;
  scratch_.clear();
  for (int i = 0; i < end; ++i)
    scratch_.push_back(l[i].ch);
  sink_(scratch_);
}

// Hands rows first..25 to the sink, leaving out the blank rows at the bottom of the screen.
void Screen::emitRowsFrom(int first) {
  int last = kRows;
  while (last >= first && rowText(last).empty())
    --last;
  for (int r = first; r <= last; ++r)
    emit(r);
}

}  // namespace korvelin
