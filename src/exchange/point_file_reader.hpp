#pragma once

// Reading a point file as field and office software write it: one point a line, the fields
// separated by commas, tabs, semicolons or runs of blanks, quoted as in RFC 4180 (but with
// blanks), LF, CR LF or CR line ends; a UTF-8 byte-order mark, blank lines and comment lines
// ("#" or "//") skipped. The separator is the first that reads the first data line as data;
// a first line that does not read as data is a header when it names at least two known
// columns (a header naming the point, north and east decides the columns), else a title.
//
// The file is read line by line and checked as a whole: the first line that cannot be used
// refuses the file, and nothing of it is kept.

#include <optional>
#include <string>
#include <vector>

#include "core/angles.hpp"
#include "core/point_attributes.hpp"
#include "core/precision.hpp"
#include "exchange/point_file_format.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

struct ImportedPoint {
  int number = 0;
  Point at;
  PointExtras extras;
};

// Why a file is refused: its physical line (counted from 1, header and blank lines
// included) and the reason ("POINT NUMBER", "NOT A NUMBER", "TOO FEW FIELDS",
// "POINT n TWICE", "LINE TOO LONG", "UNCLOSED QUOTE", "HEADER NAMES NO POINT, NORTH AND EAST").
struct PointFileRefusal {
  long line = 0;
  std::string reason;
};

struct PointFileReading {
  bool opened = false;  // false: the file could not be opened or read
  std::optional<PointFileRefusal> refusal;
  std::vector<ImportedPoint> points;  // in the order of the file
  // The nearest format to the columns a header named, when they are not the columns of the
  // format asked; empty otherwise.
  std::string headerOrder;
};

PointFileReading readPointFile(const std::string& name, const PointFileLayout& format);

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
