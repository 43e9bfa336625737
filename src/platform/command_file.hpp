#pragma once

// An open command file, read line by line or item by item. An item ends at the next comma or
// at the end of the line; the rest of the line after the comma stays for the next reader. Its
// lines are text lines (platform/line_reader.hpp): a line longer than the longest ends the
// file, since no typed line is that long.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line_reader.hpp"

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
  explicit CommandFile(LineReader lines) : lines_(std::move(lines)) {}
  bool fetch();

  LineReader lines_;  // its line() is the line being worked
  size_t pos_ = 0;
  bool pending_ = false;  // the line from pos_ on has not been read yet
};

// Splits the first item off `text` from `pos`: the item's text, and `pos` moved past the
// comma that ends it (or to npos at the end of the text). Shared with the keyboard reader.
std::string takeItem(std::string_view text, size_t& pos);
// All the items of a typed line.
std::vector<std::string> splitItems(std::string_view line);

}  // namespace korvelin
