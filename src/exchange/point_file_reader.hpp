#pragma once

// Reading a point file as field and office software write it: one point a line, the fields
// separated by commas, tabs or runs of blanks (decided from the first line that is not
// blank), quoted as in RFC 4180 in comma and tab files, LF, CR LF or CR line ends, a UTF-8
// byte-order mark and blank lines skipped. A first line whose point number is not a number
// is a header; a header that names the columns decides their order.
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
// "POINT n TWICE", "LINE TOO LONG").
struct PointFileRefusal {
  long line = 0;
  std::string reason;
};

struct PointFileReading {
  bool opened = false;  // false: the file could not be opened or read
  std::optional<PointFileRefusal> refusal;
  std::vector<ImportedPoint> points;  // in the order of the file
  // The order a header named, when it differs from the format asked; empty otherwise.
  std::string headerOrder;
};

PointFileReading readPointFile(const std::string& name, const PointFileLayout& format);

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
