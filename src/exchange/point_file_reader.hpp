#pragma once

// Reading a point file as field and office software write it: one point a line, the fields
// separated by commas, tabs, semicolons or runs of blanks, quoted as in RFC 4180 (but with
// blanks), LF, CR LF or CR line ends; a UTF-8 byte-order mark, blank lines and comment lines
// ("#" or "//") skipped. The separator is the first that reads the first data line as data;
// a first line that does not read as data is a header when it names at least two known
// columns (a header naming the point, north and east decides the columns), else a title.
//
// The file is read line by line and checked as a whole: the first line that cannot be used
// refuses the file, and nothing of it is kept. Point numbers beyond the store, and point names
// in a column a header names, are read and left for the caller to renumber.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/angles.hpp"
#include "core/point_attributes.hpp"
#include "core/precision.hpp"
#include "exchange/point_file_format.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// A point of the file: its number as the file gives it (0 for a name), or its name when the
// point column a header names holds text.
struct ImportedPoint {
  long line = 0;  // where it stands in the file
  std::int64_t number = 0;
  std::string name;
  Point at;
  PointExtras extras;
};

// Why a file is refused: its physical line (counted from 1, header and blank lines
// included) and the reason ("POINT NUMBER", "NOT A NUMBER", "TOO FEW FIELDS",
// "POINT n TWICE", "LINE TOO LONG", "UNCLOSED QUOTE", "HEADER NAMES NO POINT, NORTH AND EAST",
// "TOO MANY POINTS").
struct PointFileRefusal {
  long line = 0;
  std::string reason;
};

struct PointFileReading {
  bool opened = false;  // false: the file could not be opened or read
  std::optional<PointFileRefusal> refusal;
  // The points in the order of the file, the first highestPoint + 1 of them: a file of more
  // cannot be stored whole in any numbering.
  std::vector<ImportedPoint> points;
  long pointCount = 0;  // every point of the file
  // The points the store cannot take by their numbers: those beyond its last point (the
  // lowest and highest of their numbers) and those with a name; `firstOutside` indexes the
  // first of them in `points`.
  std::optional<size_t> firstOutside;
  std::int64_t lowestBeyond = 0;
  std::int64_t highestBeyond = 0;
  bool named = false;
  // The nearest format to the columns a header named, when they are not the columns of the
  // format asked; empty otherwise.
  std::string headerOrder;

  bool beyond() const { return highestBeyond > 0; }
};

// Reads the file `name` in `format` (or the columns its header names) for a store whose last
// point is `highestPoint`. Nothing is kept of a refused file. `safePoint`, when given, is
// called after each piece of the file read.
PointFileReading readPointFile(const std::string& name, const PointFileLayout& format,
                               int highestPoint, const std::function<void()>& safePoint = {});

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
