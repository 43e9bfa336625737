#include "exchange/point_file_writer.hpp"

#include <csv.h>

#include <array>
#include <charconv>

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr int kDecimals = 4;

// `value` with four decimals; -0.0000 is written as 0.0000.
void appendFixed(std::string& line, double value) {
  // Wide enough for the largest double in full: 309 digits, the point and four decimals.
  std::array<char, 400> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, kDecimals);
  std::string_view written(text.data(), error == std::errc{} ? end - text.data() : 0);
  if (written == "-0.0000") written.remove_prefix(1);
  line += written;
}

void appendDescription(std::string& line, const std::string& description) {
  if (description.find_first_of(",\"") == std::string::npos) {
    line += description;
    return;
  }
  // Quoted as RFC 4180 has it: the quotes around, each quote inside doubled.
  const size_t from = line.size();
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
    if (k > 0) record += ',';
    switch (order[k]) {
      case 'P':
        record += std::to_string(p);
        break;
      case 'N':
        appendFixed(record, at.north);
        break;
      case 'E':
        appendFixed(record, at.east);
        break;
      case 'Z':
        if (extras && extras->elevation) appendFixed(record, *extras->elevation);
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
