#include "platform/command_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace korvelin {

namespace {

std::string trimBlanks(const std::string& text, size_t from, size_t to) {
  while (from < to && text[from] == ' ')
    ++from;
  while (to > from && text[to - 1] == ' ')
    --to;
  return text.substr(from, to - from);
}

}  // namespace

std::string takeItem(const std::string& text, size_t& pos) {
  size_t start = pos;
  while (start < text.size() && text[start] == ' ')
    ++start;
  if (start < text.size() && text[start] == '"') {
    const size_t close = text.find('"', start + 1);
    const size_t end = close == std::string::npos ? text.size() : close;
    std::string item = text.substr(start + 1, end - start - 1);
    const size_t comma = close == std::string::npos ? std::string::npos : text.find(',', close);
    pos = comma == std::string::npos ? std::string::npos : comma + 1;
    return item;
  }
  const size_t comma = text.find(',', start);
  const size_t end = comma == std::string::npos ? text.size() : comma;
  pos = comma == std::string::npos ? std::string::npos : comma + 1;
  return trimBlanks(text, start, end);
}

std::vector<std::string> splitItems(const std::string& line) {
  std::vector<std::string> items;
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
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return CommandFile(std::move(in));
}

bool CommandFile::refill() {
  if (next_ < chunkEnd_) return true;
  std::streambuf& in = *in_.rdbuf();
  if (in.sgetc() == std::char_traits<char>::eof()) return false;
  const std::streamsize ready = std::min<std::streamsize>(in.in_avail(), kChunk);
  next_ = 0;
  chunkEnd_ = static_cast<size_t>(in.sgetn(chunk_.data(), ready));
  return chunkEnd_ > 0;
}

bool CommandFile::fetch() {
  if (pending_) return true;
  if (ended_) return false;
  line_.clear();
  for (;;) {
    if (!refill()) {
      // The last line may lack its line end; after it the file has ended.
      if (line_.empty()) ended_ = true;
      break;
    }
    const char* const from = chunk_.data() + next_;
    const size_t ready = chunkEnd_ - next_;
    const auto* const lineEnd = static_cast<const char*>(std::memchr(from, '\n', ready));
    const size_t n = lineEnd ? static_cast<size_t>(lineEnd - from) : ready;
    if (line_.size() + n > kLongestLine) {
      // No typed line is this long (a device or a file that is not text): the file ends here.
      ended_ = true;
      return false;
    }
    line_.append(from, n);
    next_ += n;
    if (lineEnd) {
      ++next_;
      break;
    }
  }
  if (ended_) return false;
  if (!line_.empty() && line_.back() == '\r') line_.pop_back();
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
  line.assign(line_, pos_);
}

std::string CommandFile::readItem() {
  if (!fetch()) return {};
  std::string item = takeItem(line_, pos_);
  if (pos_ == std::string::npos) pending_ = false;
  return item;
}

}  // namespace korvelin
