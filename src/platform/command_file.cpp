/*
 * Hands out a command file by whole lines or by comma-separated items, and splits typed lines by
 * the same item rules. Both reads go through fetch(), which keeps one line until it is used up, so
 * an item read leaves the rest of its line to either.
 */
#include "platform/command_file.hpp"

#include <cerrno>
#include <filesystem>

namespace korvelin {

namespace {

std::string trimBlanks(std::string_view text, size_t from, size_t to) {
  while (from < to && text[from] == ' ')
    ++from;
  while (to > from && text[to - 1] == ' ')
    --to;
  return std::string(text.substr(from, to - from));
}

}  // namespace

std::string takeItem(std::string_view text, size_t& pos) {
  size_t start = pos;
  while (start < text.size() && text[start] == ' ')
    ++start;
  if (start < text.size() && text[start] == '"') {
    const size_t close = text.find('"', start + 1);
    const size_t end = close == std::string_view::npos ? text.size() : close;
    std::string item(text.substr(start + 1, end - start - 1));
    // Searching from the closing quote keeps quoted commas in the item and drops what stands
    // between quote and comma: "A,B" x,C gives A,B and leaves pos at C.
    const size_t comma =
        close == std::string_view::npos ? std::string_view::npos : text.find(',', close);
    pos = comma == std::string_view::npos ? std::string::npos : comma + 1;
    return item;
  }
  const size_t comma = text.find(',', start);
  const size_t end = comma == std::string_view::npos ? text.size() : comma;
  pos = comma == std::string_view::npos ? std::string::npos : comma + 1;
  return trimBlanks(text, start, end);
}

std::vector<std::string> splitItems(std::string_view line) {
  std::vector<std::string> items;
  // A trailing comma leaves pos at the text's size, not npos, so A, gives two items, the second
  // empty; an empty line gives one empty item.
  for (size_t pos = 0; pos != std::string::npos;)
    items.push_back(takeItem(line, pos));
  return items;
}

std::optional<CommandFile> CommandFile::open(const std::string& name) {
  // A folder opens like a file but holds no lines to run. Pipes and devices are fine.
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) {
    errno = EISDIR;
    return std::nullopt;
  }
  LineReader lines(name);
  if (!lines.opened()) return std::nullopt;
  return CommandFile(std::move(lines));
}

bool CommandFile::fetch() {
  if (pending_) return true;
  if (lines_.next() != LineReader::Next::Line) return false;
  pos_ = 0;
  pending_ = true;
  return true;
}

bool CommandFile::atEnd() { return !fetch(); }

void CommandFile::readLine(std::string& line) {
  if (!fetch()) {
    line.clear();
    return;
  }
  pending_ = false;
  line.assign(lines_.line().substr(pos_));
}

std::string CommandFile::readItem() {
  if (!fetch()) return {};
  std::string item = takeItem(lines_.line(), pos_);
  // The line is used up; the next fetch() resets pos_ before readLine passes it to substr, which
  // throws on npos.
  if (pos_ == std::string::npos) pending_ = false;
  return item;
}

}  // namespace korvelin
