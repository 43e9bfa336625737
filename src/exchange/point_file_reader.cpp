#include "exchange/point_file_reader.hpp"

#include <csv.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "platform/line_reader.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The longest line, and the longest record (a quoted field may hold line breaks): a file
// without line ends, or a quote left open, cannot take up memory without bound.
constexpr size_t kLongestLine = size_t{64} * 1024;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The largest point number a file may give, beyond the store or not, and the most points a
// file may hold: what is kept to check a file for points named twice stays bounded.
constexpr std::int64_t kLargestFileNumber = 999'999'999;
constexpr long kMostFilePoints = 100'000;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool isBlankText(std::string_view text) { return std::all_of(text.begin(), text.end(), isBlank); }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

enum class Separator { Comma, Tab, Semicolon, Blanks };
constexpr std::array<Separator, 4> kSeparators = {Separator::Comma, Separator::Tab,
                                                  Separator::Semicolon, Separator::Blanks};

bool isComment(std::string_view text) {
  text = trimmed(text);
  return text.starts_with('#') || text.starts_with("//");
}

// Sets a parser up for a separator other than blanks: quoted as in RFC 4180, blanks around a
// field dropped (but a tab in a tab-separated file), LF the only end of a record.
void configure(csv_parser& csv, Separator separator) {
  csv_set_term_func(&csv, [](unsigned char c) -> int { return c == '\n'; });
  if (separator == Separator::Tab) {
    csv_set_delim(&csv, '\t');
    csv_set_space_func(&csv, [](unsigned char c) -> int { return c == ' '; });
    return;
  }
  csv_set_delim(&csv, separator == Separator::Semicolon ? ';' : ',');
  csv_set_space_func(&csv, [](unsigned char c) -> int { return c == ' ' || c == '\t'; });
}

// A field as kept: control characters (a quoted line break) become blanks.
void addField(std::vector<std::string>& fields, std::string_view text) {
  std::string& field = fields.emplace_back(text);
  for (char& c : field) {
    if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') c = ' ';
  }
}

// Splits a blank-separated line: fields between runs of blanks and tabs; from `restColumn`
// on (when it is not -1) the rest of the line is one field.
void splitBlanks(std::string_view text, int restColumn, std::vector<std::string>& fields) {
  fields.clear();
  size_t i = 0;
  for (;;) {
    while (i < text.size() && isBlank(text[i]))
      ++i;
    if (i == text.size()) return;
    if (static_cast<int>(fields.size()) == restColumn) {
      addField(fields, trimmed(text.substr(i)));
      return;
    }
    size_t end = i;
    while (end < text.size() && !isBlank(text[end]))
      ++end;
    addField(fields, text.substr(i, end - i));
    i = end;
  }
}

// The fields of one line split by `separator`, outside quotes; a quote left open takes the
// rest of the line.
std::vector<std::string> splitLine(std::string_view text, Separator separator) {
  std::vector<std::string> fields;
  if (separator == Separator::Blanks) {
    splitBlanks(text, -1, fields);
    return fields;
  }
  csv_parser csv{};
  csv_init(&csv, 0);
  configure(csv, separator);
  const auto onField = [](void* field, size_t length, void* out) {
    addField(*static_cast<std::vector<std::string>*>(out),
             std::string_view(static_cast<const char*>(field), length));
  };
  csv_parse(&csv, text.data(), text.size(), onField, nullptr, &fields);
  csv_fini(&csv, onField, nullptr, &fields);
  csv_free(&csv);
  return fields;
}

// What a header line names when split by one separator.
struct HeaderNames {
  PointFileLayout layout;  // the columns it names
  int known = 0;           // how many of its fields name a known column
  bool namesPointNorthEast() const {
    return layout.has(PointField::P) && layout.has(PointField::N) && layout.has(PointField::E);
  }
};

HeaderNames headerNames(const std::vector<std::string>& fields) {
  HeaderNames names;
  for (int k = 0; k < static_cast<int>(fields.size()); ++k) {
    const auto column = headerColumn(fields[k]);
    if (!column) continue;
    ++names.known;
    if (column->kind == HeaderName::Degrees) continue;
    const auto f = static_cast<size_t>(column->field);
    if (names.layout.column[f] < 0) {
      names.layout.column[f] = k;
    } else if (column->field == PointField::D) {
      names.layout.moreDescriptions.push_back(k);
    }
  }
  return names;
}

bool readsAsNumber(const std::vector<std::string>& fields, int column) {
  return column >= 0 && column < static_cast<int>(fields.size()) &&
         parseKeptFileNumber<Real>(fields[column]).has_value();
}

// A line split into enough fields for the point, north and east, its north, east and (when
// given) elevation numbers: a data line as `layout` reads it.
bool readsAsData(const std::vector<std::string>& fields, const PointFileLayout& layout) {
  const int count = static_cast<int>(fields.size());
  if (count <= std::max({layout[PointField::P], layout[PointField::N], layout[PointField::E]}))
    return false;
  const int z = layout[PointField::Z];
  const bool elevationGood = z < 0 || z >= count || isBlankText(fields[z]) ||
                             parseKeptFileNumber<Real>(fields[z]).has_value();
  return readsAsNumber(fields, layout[PointField::N]) &&
         readsAsNumber(fields, layout[PointField::E]) && elevationGood;
}

// The lines of the file, split into fields and checked one record at a time. The separator
// and the columns are chosen from the first data line (and the header before it, if any), so
// the lines up to it wait until it comes.
class PointFileParser {
 public:
  PointFileParser(const PointFileLayout& format, int highestPoint, PointFileReading& out)
      : answered_(format),
        layout_(format),
        out_(out),
        highestPoint_(highestPoint),
        seen_(static_cast<size_t>(highestPoint) + 1) {
    csv_init(&csv_, 0);
  }
  ~PointFileParser() { csv_free(&csv_); }
  PointFileParser(const PointFileParser&) = delete;
  PointFileParser& operator=(const PointFileParser&) = delete;

  // Takes the next physical line; false once the file is refused.
  bool line(std::string_view text) {
    ++lineNumber_;
    if (lineNumber_ == 1 && text.starts_with(kByteOrderMark)) text.remove_prefix(3);
    if (!recordOpen_ && (isBlankText(text) || isComment(text))) return true;
    if (decided_) return feed(lineNumber_, text);
    waiting_.push_back(WaitingLine{lineNumber_, std::string(text)});
    if (!decide(false)) return !out_.refusal;
    return replay();
  }

  // The end of the file: a record still open began with a quote that never closed.
  void finish() {
    if (!decided_ && !waiting_.empty() && decide(true)) replay();
    if (recordOpen_) refuse(recordLine_, "UNCLOSED QUOTE");
  }

  // A line longer than the longest allowed.
  void refuseLongLine() {
    if (recordOpen_) {
      refuse(recordLine_, "UNCLOSED QUOTE");
    } else {
      refuse(lineNumber_ + 1, "LINE TOO LONG");
    }
  }

 private:
  struct WaitingLine {
    long number = 0;
    std::string text;
  };

  // Decides the separator and the columns once the first data line is known: the first line
  // when it reads as data, else the line after it (the first line then a header or a title).
  // False while that line has not come, and when the file is refused.
  bool decide(bool atEnd) {
    const std::string_view first = waiting_.front().text;
    if (waiting_.size() == 1) {
      if (const auto separator = firstLineAsData(first)) {
        choose(*separator, answered_);
        return true;
      }
      if (!atEnd) return false;
    }
    // The first line is a header or a title; the data, if any, begins on the next.
    const std::string_view data = waiting_.size() > 1 ? std::string_view(waiting_[1].text) : "";
    Separator chosen = Separator::Comma;
    for (const Separator separator : kSeparators) {
      const HeaderNames names = headerNames(splitLine(first, separator));
      const PointFileLayout& layout = names.namesPointNorthEast() ? names.layout : answered_;
      const bool fits =
          waiting_.size() > 1 ? readsAsData(splitLine(data, separator), layout) : names.known >= 2;
      if (fits) {
        chosen = separator;
        break;
      }
    }
    const HeaderNames names = headerNames(splitLine(first, chosen));
    if (names.known >= 2 && !names.namesPointNorthEast())
      return refuse(waiting_.front().number, "HEADER NAMES NO POINT, NORTH AND EAST");
    pointColumnNamed_ = names.known >= 2;
    choose(chosen, pointColumnNamed_ ? names.layout : answered_);
    waiting_.erase(waiting_.begin());
    return true;
  }

  // The separator that reads the first line as data (its north and east numbers, or its
  // point number a number), nullopt when it does not read as data.
  std::optional<Separator> firstLineAsData(std::string_view first) const {
    std::optional<Separator> numbered;
    for (const Separator separator : kSeparators) {
      const std::vector<std::string> fields = splitLine(first, separator);
      if (readsAsData(fields, answered_)) return separator;
      if (!numbered && readsAsNumber(fields, answered_[PointField::P])) numbered = Separator::Comma;
    }
    return numbered;
  }

  void choose(Separator separator, const PointFileLayout& layout) {
    decided_ = true;
    separator_ = separator;
    layout_ = layout;
    if (layout_ != answered_) out_.headerOrder = layout_.nearestFormat();
    if (separator == Separator::Blanks) {
      // The description is the rest of the line when no other column follows it.
      const int d = layout_[PointField::D];
      const bool last = std::all_of(layout_.column.begin(), layout_.column.end(),
                                    [&](int column) { return column <= d; });
      restColumn_ = last ? d : -1;
      if (last) layout_.moreDescriptions.clear();
    } else {
      configure(csv_, separator);
    }
  }

  bool replay() {
    for (const WaitingLine& waiting : waiting_) {
      if (!feed(waiting.number, waiting.text)) return false;
    }
    waiting_.clear();
    return true;
  }

  bool feed(long number, std::string_view text) {
    if (!recordOpen_) {
      recordLine_ = number;
      recordBytes_ = 0;
      recordOpen_ = true;
      fields_.clear();
    }
    recordBytes_ += text.size() + 1;
    if (recordBytes_ > kLongestLine) {
      return refuse(recordLine_, recordLine_ == number ? "LINE TOO LONG" : "UNCLOSED QUOTE");
    }
    if (separator_ == Separator::Blanks) {
      recordOpen_ = false;
      splitBlanks(text, restColumn_, fields_);
      checkPoint();
      return !out_.refusal;
    }
    // Every line end reaches the parser as LF, the only character that ends a record.
    if (csv_parse(&csv_, text.data(), text.size(), onField, onRecordEnd, this) != text.size() ||
        csv_parse(&csv_, "\n", 1, onField, onRecordEnd, this) != 1) {
      return refuse(recordLine_, "LINE TOO LONG");
    }
    return !out_.refusal;
  }

  static void onField(void* text, size_t length, void* self) {
    addField(static_cast<PointFileParser*>(self)->fields_,
             std::string_view(static_cast<const char*>(text), length));
  }

  static void onRecordEnd(int, void* self) {
    auto& parser = *static_cast<PointFileParser*>(self);
    parser.recordOpen_ = false;
    if (!parser.out_.refusal) parser.checkPoint();
  }

  // The description: its columns joined with a blank, the empty ones left out.
  std::string description() const {
    std::string text;
    const int count = static_cast<int>(fields_.size());
    const auto add = [&](int column) {
      if (column < 0 || column >= count) return;
      const std::string_view part = trimmed(fields_[column]);
      if (part.empty()) return;
      if (!text.empty()) text += ' ';
      text += part;
    };
    add(layout_[PointField::D]);
    for (const int column : layout_.moreDescriptions)
      add(column);
    return text;
  }

  void checkPoint() {
    const int count = static_cast<int>(fields_.size());
    const int needed =
        std::max({layout_[PointField::P], layout_[PointField::N], layout_[PointField::E]}) + 1;
    if (count < needed) return refuseRecord("TOO FEW FIELDS");
    ImportedPoint point;
    point.line = recordLine_;
    if (!takePointNumber(trimmed(fields_[layout_[PointField::P]]), point)) return;
    const auto north = parseKeptFileNumber<Real>(fields_[layout_[PointField::N]]);
    const auto east = parseKeptFileNumber<Real>(fields_[layout_[PointField::E]]);
    if (!north || !east) return refuseRecord("NOT A NUMBER");
    point.at = Point{*north, *east};
    const int z = layout_[PointField::Z];
    if (z >= 0 && z < count && !isBlankText(fields_[z])) {
      point.extras.elevation = parseKeptFileNumber<Real>(fields_[z]);
      if (!point.extras.elevation) return refuseRecord("NOT A NUMBER");
    }
    point.extras.description = description();
    keep(std::move(point));
  }

  // The point's number, or its name in a point column a header names; false when the file is
  // refused: a number below 1, not whole or too large, a name without such a header, a point
  // given twice.
  bool takePointNumber(std::string_view field, ImportedPoint& point) {
    const auto number = parseFileNumber(field);
    if (!number) {
      if (!pointColumnNamed_ || field.empty()) return refuse(recordLine_, "POINT NUMBER");
      point.name = field;
      if (!names_.insert(point.name).second) {
        return refuse(recordLine_, "POINT " + point.name + " TWICE");
      }
      return true;
    }
    if (*number != std::floor(*number) || *number < 1 ||
        *number > static_cast<double>(kLargestFileNumber)) {
      return refuse(recordLine_, "POINT NUMBER");
    }
    point.number = static_cast<std::int64_t>(*number);
    bool twice = false;
    if (point.number <= highestPoint_) {
      auto seen = seen_[static_cast<size_t>(point.number)];
      twice = seen;
      seen = true;
    } else {
      twice = !beyond_.insert(point.number).second;
    }
    if (twice) return refuse(recordLine_, "POINT " + std::to_string(point.number) + " TWICE");
    return true;
  }

  void keep(ImportedPoint point) {
    if (++out_.pointCount > kMostFilePoints) return refuseRecord("TOO MANY POINTS");
    const bool named = !point.name.empty();
    const bool beyond = point.number > highestPoint_;
    if ((named || beyond) && !out_.firstOutside) out_.firstOutside = out_.points.size();
    out_.named = out_.named || named;
    if (beyond) {
      out_.lowestBeyond = out_.beyond() ? std::min(out_.lowestBeyond, point.number) : point.number;
      out_.highestBeyond = std::max(out_.highestBeyond, point.number);
    }
    if (out_.points.size() <= static_cast<size_t>(highestPoint_)) {
      out_.points.push_back(std::move(point));
    }
  }

  void refuseRecord(std::string reason) { refuse(recordLine_, std::move(reason)); }

  bool refuse(long line, std::string reason) {
    if (!out_.refusal) out_.refusal = PointFileRefusal{line, std::move(reason)};
    return false;
  }

  const PointFileLayout answered_;
  PointFileLayout layout_;
  PointFileReading& out_;
  csv_parser csv_{};
  Separator separator_ = Separator::Comma;
  int restColumn_ = -1;  // blanks: the column from which the rest of the line is one field
  bool decided_ = false;
  std::vector<WaitingLine> waiting_;  // the lines up to the first data line (at most two)
  long lineNumber_ = 0;
  long recordLine_ = 0;  // the line the open record began on
  size_t recordBytes_ = 0;
  bool recordOpen_ = false;
  std::vector<std::string> fields_;
  bool pointColumnNamed_ = false;  // a header named the point column: it may hold names
  int highestPoint_;
  std::vector<bool> seen_;                   // the numbers of the store the file gives
  std::unordered_set<std::int64_t> beyond_;  // the numbers beyond it
  std::unordered_set<std::string> names_;
};

}  // namespace

PointFileReading readPointFile(const std::string& name, const PointFileLayout& format,
                               int highestPoint, const std::function<void()>& safePoint) {
  PointFileReading reading;
  // A file of millions of lines, or a pipe that never ends, lets a signal be acted on.
  LineReader lines(name, kLongestLine);
  if (!lines.opened()) return reading;
  if (safePoint) lines.callAfterEachRead(safePoint);
  PointFileParser parser(format, highestPoint, reading);
  for (;;) {
    const LineReader::Next next = lines.next();
    if (next == LineReader::Next::Failed) return PointFileReading{};
    if (next == LineReader::Next::TooLong) {
      parser.refuseLongLine();
      break;
    }
    if (next == LineReader::Next::End) {
      parser.finish();
      break;
    }
    if (!parser.line(lines.line())) break;
  }
  reading.opened = true;
  if (reading.refusal) reading.points.clear();
  return reading;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
