#include "platform/screen.hpp"

#include <algorithm>

namespace korvelin {

Screen::Screen(RowSink sink) : sink_(std::move(sink)) {
  for (auto& l : lines_)
    l.blank();
}

void Screen::put(std::string_view text, Attr attr) {
  while (!text.empty()) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 1;
      lineFeed();
    }
    // Fills the rest of the cursor's row in one piece.
    const int columnsLeft = kColumns - column_ + 1;
    const auto room = static_cast<size_t>(columnsLeft);
    const size_t n = std::min(room, text.size());
    Line& l = line(row_);
    const auto first = static_cast<size_t>(column_ - 1);
    std::copy_n(text.data(), n, l.chars.data() + first);
    if (attr != Attr::Default || l.coloured) {
      std::fill_n(l.attrs.data() + first, n, attr);
      l.coloured = l.coloured || attr != Attr::Default;
    }
    l.used = std::max(l.used, first + n);
    text.remove_prefix(n);
    if (n == room) {
      column_ = kColumns;
      pendingWrap_ = true;
    } else {
      column_ += static_cast<int>(n);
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
  line(1).blank();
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
    l.blank();
  top_ = 0;
  moveTo(1, 1);
}

void Screen::finish() { emitRowsFrom(1); }

int Screen::lastUsedRow() const {
  int last = kRows;
  while (last > 0 && rowView(last).empty())
    --last;
  return column_ > 1 || pendingWrap_ ? std::max(last, row_) : last;
}

std::string_view Screen::rowView(int row) const {
  const Line& l = line(row);
  size_t end = l.used;
  while (end > 0 && l.chars[end - 1] == ' ')
    --end;
  return std::string_view(l.chars.data(), end);
}

// Hands rows first..25 to the sink, leaving out the blank rows at the bottom of the screen.
void Screen::emitRowsFrom(int first) {
  int last = kRows;
  while (last >= first && rowView(last).empty())
    --last;
  for (int r = first; r <= last; ++r)
    emit(r);
}

}  // namespace korvelin
