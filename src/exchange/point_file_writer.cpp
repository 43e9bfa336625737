/*
 * Builds one comma-separated line by walking the letters of the layout's order, so the layout
 * alone decides which fields appear and where; only the description may need quoting.
 */
#include "exchange/point_file_writer.hpp"

#include <csv.h>

#include "exchange/fixed_text.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr int kDecimals = 4;

void appendDescription(std::string& line, const std::string& description) {
  if (description.find_first_of(",\"") == std::string::npos) {
    line += description;
    return;
  }
  // Quoted as RFC 4180 has it: the quotes around, each quote inside doubled.
  const size_t from = line.size();
  // Room for the worst case, every character a quote, plus the two outer quotes; the resize below
  // trims the rest: A"B gets 8 characters here and keeps 6.
  line.resize(from + 2 * description.size() + 2);
  const size_t length =
      csv_write(line.data() + from, line.size() - from, description.data(), description.size());
  line.resize(from + length);
}

}  // namespace

void appendPointRecord(std::string& record, const PointFileLayout& layout, int p, Point at,
                       const PointExtras* extras) {
  const std::string order = layout.order();
  for (size_t k = 0; k < order.size(); ++k) {
    // Written before the field is looked at, so a missing elevation still holds its column: PNEZD
    // then has two commas in a row before the description.
    if (k > 0) record += ',';
    switch (order[k]) {
      case 'P':
        record += std::to_string(p);
        break;
      case 'N':
        record += FixedText(at.north, kDecimals);
        break;
      case 'E':
        record += FixedText(at.east, kDecimals);
        break;
      case 'Z':
        if (extras && extras->elevation) record += FixedText(*extras->elevation, kDecimals);
        break;
      default:
        if (extras) appendDescription(record, extras->description);
        break;
    }
  }
  record += "\r\n";
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
