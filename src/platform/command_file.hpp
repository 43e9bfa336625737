#pragma once

// An open command file, read line by line or item by item. An item ends at the next comma or
// at the end of the line; the rest of the line after the comma stays for the next reader.

#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace korvelin {

class CommandFile {
 public:
  // Opens `name` for reading; nullopt, with errno telling why, when it cannot be opened.
  static std::optional<CommandFile> open(const std::string& name);

  bool atEnd();
  // The rest of the current line, or the next whole line (commas included), into `line`,
  // whose storage is reused.
  void readLine(std::string& line);
  // The next item: leading and trailing blanks dropped; a quoted item is taken as it stands
  // between its quotes.
  std::string readItem();

 private:
  explicit CommandFile(std::ifstream in) : in_(std::move(in)) {}
  bool fetch();
  // Makes characters of the file ready in chunk_ from next_; false at its end. Takes only
  // what the stream has at hand, so a pipe's lines are worked as they arrive.
  bool refill();

  // The longest line read; a longer one ends the file, so that a file without line ends
  // (or a device such as /dev/zero) cannot take up memory without bound.
  static constexpr size_t kLongestLine = size_t{64} * 1024;

  static constexpr size_t kChunk = size_t{8} * 1024;

  std::ifstream in_;
  std::vector<char> chunk_ = std::vector<char>(kChunk);  // read ahead, scanned for line ends
  size_t next_ = 0;                                      // the next unread character of chunk_
  size_t chunkEnd_ = 0;
  std::string line_;
  bool ended_ = false;
  size_t pos_ = 0;
  bool pending_ = false;  // line_ from pos_ on has not been read yet
};

// Splits the first item off `text` from `pos`: the item's text, and `pos` moved past the
// comma that ends it (or to npos at the end of the text). Shared with the keyboard reader.
std::string takeItem(const std::string& text, size_t& pos);
// All the items of a typed line.
std::vector<std::string> splitItems(const std::string& line);

}  // namespace korvelin
