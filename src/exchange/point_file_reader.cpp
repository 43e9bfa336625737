#include "exchange/point_file_reader.hpp"

#include <csv.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cerrno>
#include <cmath>
#include <string_view>

#include "core/point_store.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

// The longest line, and the longest record (a quoted field may hold line breaks): a file
// without line ends, or a quote left open, cannot take up memory without bound.
constexpr size_t kLongestLine = size_t{64} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// The physical lines of a file, whatever their line ends (LF, CR LF or CR).
class LineSource {
 public:
  enum class Next { Line, End, Failed, TooLong };

  explicit LineSource(const std::string& name)
      : fd_(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY)) {}
  ~LineSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;

  bool opened() const { return fd_ >= 0; }

  Next next(std::string& line) {
    line.clear();
    bool any = false;
    for (;;) {
      if (pos_ == size_ && !fill()) {
        if (failed_) return Next::Failed;
        return any ? Next::Line : Next::End;
      }
      const char c = buffer_[pos_++];
      if (skipLineFeed_) {
        skipLineFeed_ = false;
        if (c == '\n') continue;
      }
      if (c == '\n') return Next::Line;
      if (c == '\r') {
        skipLineFeed_ = true;
        return Next::Line;
      }
      if (line.size() == kLongestLine) return Next::TooLong;
      line.push_back(c);
      any = true;
    }
  }

 private:
  bool fill() {
    if (failed_ || fd_ < 0) return false;
    ssize_t n = 0;
    do {
      n = ::read(fd_, buffer_.data(), buffer_.size());
    } while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;  // a folder, a device that refuses, an I/O error
    if (n <= 0) return false;
    pos_ = 0;
    size_ = static_cast<size_t>(n);
    return true;
  }

  int fd_ = -1;
  std::array<char, size_t{64} * 1024> buffer_{};
  size_t pos_ = 0;
  size_t size_ = 0;
  bool skipLineFeed_ = false;
  bool failed_ = false;
};

// The lines of the file, split into fields and checked one record at a time.
class PointFileParser {
 public:
  PointFileParser(const PointFileLayout& format, PointFileReading& out)
      : layout_(format), out_(out) {
    csv_init(&csv_, 0);
    csv_set_term_func(&csv_, [](unsigned char c) -> int { return c == '\n'; });
  }
  ~PointFileParser() { csv_free(&csv_); }
  PointFileParser(const PointFileParser&) = delete;
  PointFileParser& operator=(const PointFileParser&) = delete;

  // Takes the next physical line; false once the file is refused.
  bool line(std::string_view text) {
    ++lineNumber_;
    if (lineNumber_ == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(3);
    if (!recordOpen_) {
      if (isBlankText(text)) return true;
      if (separator_ == Separator::Unknown) chooseSeparator(text);
      recordLine_ = lineNumber_;
      recordBytes_ = 0;
      recordOpen_ = true;
      fields_.clear();
    }
    recordBytes_ += text.size() + 1;
    if (recordBytes_ > kLongestLine) return refuse(recordLine_, "LINE TOO LONG");
    if (separator_ == Separator::Blanks) {
      recordOpen_ = false;
      return blankRecord(text);
    }
    // Every line end reaches the parser as LF, the only character that ends a record.
    if (csv_parse(&csv_, text.data(), text.size(), onField, onRecordEnd, this) != text.size() ||
        csv_parse(&csv_, "\n", 1, onField, onRecordEnd, this) != 1) {
      return refuse(recordLine_, "LINE TOO LONG");
    }
    return !out_.refusal;
  }

  // The end of the file: a record left open by a quote that never closed is taken as it is.
  void finish() {
    if (recordOpen_ && !out_.refusal) csv_fini(&csv_, onField, onRecordEnd, this);
  }

  // A line longer than the longest allowed.
  void refuseLongLine() { refuse(lineNumber_ + 1, "LINE TOO LONG"); }

 private:
  enum class Separator { Unknown, Comma, Tab, Blanks };

  void chooseSeparator(std::string_view firstLine) {
    if (firstLine.find(',') != std::string_view::npos) {
      separator_ = Separator::Comma;
      csv_set_delim(&csv_, ',');
      csv_set_space_func(&csv_, [](unsigned char c) -> int { return c == ' ' || c == '\t'; });
    } else if (firstLine.find('\t') != std::string_view::npos) {
      separator_ = Separator::Tab;
      csv_set_delim(&csv_, '\t');
      csv_set_space_func(&csv_, [](unsigned char c) -> int { return c == ' '; });
    } else {
      separator_ = Separator::Blanks;
    }
  }

  // A field as kept: control characters (a quoted line break) become blanks.
  void addField(std::string_view text) {
    std::string& field = fields_.emplace_back(text);
    for (char& c : field) {
      if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
    }
  }

  static void onField(void* text, size_t length, void* self) {
    static_cast<PointFileParser*>(self)->addField(
        std::string_view(static_cast<const char*>(text), length));
  }

  static void onRecordEnd(int, void* self) {
    auto& parser = *static_cast<PointFileParser*>(self);
    parser.recordOpen_ = false;
    if (!parser.out_.refusal) parser.record();
  }

  // Splits a blank-separated line: fields between runs of blanks, the description (when the
  // layout has one) the rest of the line after the fields before it.
  void splitBlanks(std::string_view text, int restColumn) {
    fields_.clear();
    size_t i = 0;
    for (;;) {
      while (i < text.size() && isBlank(text[i]))
        ++i;
      if (i == text.size()) return;
      if (static_cast<int>(fields_.size()) == restColumn) {
        addField(trimmed(text.substr(i)));
        return;
      }
      size_t end = i;
      while (end < text.size() && !isBlank(text[end]))
        ++end;
      addField(text.substr(i, end - i));
      i = end;
    }
  }

  bool blankRecord(std::string_view text) {
    if (!headerChecked_) {
      splitBlanks(text, -1);
      if (takeHeader()) return true;
    }
    splitBlanks(text, layout_[PointField::D]);
    record();
    return !out_.refusal;
  }

  void record() {
    if (takeHeader()) return;
    checkPoint();
  }

  // The first record is a header when its point number is not a number. Returns true when
  // the record was the header.
  bool takeHeader() {
    if (headerChecked_) return false;
    headerChecked_ = true;
    const int p = layout_[PointField::P];
    if (static_cast<int>(fields_.size()) > p && parseFileNumber(fields_[p])) return false;
    nameColumns();
    return true;
  }

  // A header that names the point number, north and east (each once) decides the layout.
  void nameColumns() {
    PointFileLayout named;
    for (int k = 0; k < static_cast<int>(fields_.size()); ++k) {
      const auto f = headerField(fields_[k]);
      if (!f) continue;
      if (named.has(*f)) return;
      named.column[static_cast<int>(*f)] = k;
    }
    if (!named.has(PointField::P) || !named.has(PointField::N) || !named.has(PointField::E)) {
      return;
    }
    if (separator_ == Separator::Blanks && named.has(PointField::D)) {
      // The description takes the rest of the line: no named field can follow it.
      for (const int column : named.column) {
        if (column > named[PointField::D]) return;
      }
    }
    if (named.order() != layout_.order()) out_.headerOrder = named.order();
    layout_ = named;
  }

  void checkPoint() {
    const int count = static_cast<int>(fields_.size());
    const int needed =
        std::max({layout_[PointField::P], layout_[PointField::N], layout_[PointField::E]}) + 1;
    if (count < needed) return refuseRecord("TOO FEW FIELDS");
    const auto number = parseFileNumber(fields_[layout_[PointField::P]]);
    if (!number || *number != std::floor(*number) || *number < 1 || *number > kHighestPoint) {
      return refuseRecord("POINT NUMBER");
    }
    const int p = static_cast<int>(*number);
    if (seen_[p]) return refuseRecord("POINT " + std::to_string(p) + " TWICE");
    const auto north = parseFileNumber(fields_[layout_[PointField::N]]);
    const auto east = parseFileNumber(fields_[layout_[PointField::E]]);
    if (!north || !east) return refuseRecord("NOT A NUMBER");
    ImportedPoint point{p, Point{*north, *east}, {}};
    const int z = layout_[PointField::Z];
    if (z >= 0 && z < count && !isBlankText(fields_[z])) {
      point.extras.elevation = parseFileNumber(fields_[z]);
      if (!point.extras.elevation) return refuseRecord("NOT A NUMBER");
    }
    const int d = layout_[PointField::D];
    if (d >= 0 && d < count) point.extras.description = trimmed(fields_[d]);
    seen_[p] = true;
    out_.points.push_back(std::move(point));
  }

  void refuseRecord(std::string reason) { refuse(recordLine_, std::move(reason)); }

  bool refuse(long line, std::string reason) {
    if (!out_.refusal) out_.refusal = PointFileRefusal{line, std::move(reason)};
    return false;
  }

  PointFileLayout layout_;
  PointFileReading& out_;
  csv_parser csv_{};
  Separator separator_ = Separator::Unknown;
  long lineNumber_ = 0;
  long recordLine_ = 0;  // the line the open record began on
  size_t recordBytes_ = 0;
  bool recordOpen_ = false;
  bool headerChecked_ = false;
  std::vector<std::string> fields_;
  std::bitset<kHighestPoint + 1> seen_;
};

}  // namespace

PointFileReading readPointFile(const std::string& name, const PointFileLayout& format) {
  PointFileReading reading;
  LineSource source(name);
  if (!source.opened()) return reading;
  PointFileParser parser(format, reading);
  std::string line;
  for (;;) {
    const LineSource::Next next = source.next(line);
    if (next == LineSource::Next::Failed) return PointFileReading{};
    if (next == LineSource::Next::TooLong) {
      parser.refuseLongLine();
      break;
    }
    if (next == LineSource::Next::End) {
      parser.finish();
      break;
    }
    if (!parser.line(line)) break;
  }
  reading.opened = true;
  if (reading.refusal) reading.points.clear();
  return reading;
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
