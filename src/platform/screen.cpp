#include "platform/screen.hpp"

#include <algorithm>
#include <cstring>

namespace korvelin {

Screen::Screen(RowSink* sink) : sink_(sink) {
  for (auto& l : lines_)
    l.blank();
}

void Screen::putInPieces(std::string_view text, Attr attr) {
  while (!text.empty()) {
    if (pendingWrap_) {
      pendingWrap_ = false;
      column_ = 1;
      lineFeed();
    }
    // Fills the rest of the cursor's row in one piece.
    const auto first = static_cast<std::size_t>(column_ - 1);
    const std::size_t room = kColumns - first;
    const std::size_t n = std::min(room, text.size());
    Line& l = line(row_);
    std::memcpy(l.chars.data() + first, text.data(), n);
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

void Screen::scroll() {
  Line& l = lines_[static_cast<std::size_t>(top_)];
  if (sink_ != nullptr) emit(*sink_, l, l.textEnd());
  scrolled(l);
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

int Screen::lastUsedRow() const {
  int last = kRows;
  while (last > 0 && line(last).textEnd() == 0)
    --last;
  return column_ > 1 || pendingWrap_ ? std::max(last, row_) : last;
}

// Hands rows first..25 to the sink, leaving out the blank rows at the bottom of the screen.
void Screen::emitRowsFrom(int first) {
  if (sink_ == nullptr) return;
  int last = kRows;
  std::size_t lastEnd = 0;
  while (last >= first && (lastEnd = line(last).textEnd()) == 0)
    --last;
  for (int r = first; r < last; ++r)
    emit(*sink_, line(r), line(r).textEnd());
  if (last >= first) emit(*sink_, line(last), lastEnd);
}

}  // namespace korvelin
