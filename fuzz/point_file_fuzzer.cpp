// The point-file reader of IMP, fed arbitrary file contents.
//
// The first byte of the input picks the format asked (PNEZD, PENZD, PNE or PEN); the rest is
// the file. The reading must end, and what it gives must hold together: a refused file keeps
// no point; every point has finite coordinates (and elevation) within the kept precision, a
// description without control characters and a number or a name, numbers and names each at
// most once; the points the store cannot take by their numbers are the ones the reading says.
// The same file with CR LF line ends reads the same. A file that is taken, exported as EXP
// writes it and read again, gives back its points. Then a session imports it with IMP
// (answering the question of a first point number) and draws the store with DXF; after every
// command every point and register must hold a finite number.

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/fuzz_support.hpp"
#include "core/point_store.hpp"
#include "exchange/point_file_reader.hpp"
#include "exchange/point_file_writer.hpp"
#include "platform/number_file_reader.hpp"

using namespace korvelin;

namespace {

constexpr const char* kFileName = "IN.CSV";
constexpr std::array<const char*, 4> kFormats = {"PNEZD", "PENZD", "PNE", "PEN"};

bool finiteKept(double v) { return std::isfinite(v) && keptCanHold<Real>(v); }

void checkReading(const PointFileReading& r) {
  if (!r.opened) fuzz::finding("a file written just before could not be read");
  if (r.refusal) {
    if (!r.points.empty()) fuzz::finding("a refused file kept points");
    if (r.refusal->line < 1) fuzz::finding("a refusal names no line");
    return;
  }
  if (r.points.size() > static_cast<std::size_t>(kHighestPoint) + 1 ||
      static_cast<long>(r.points.size()) > r.pointCount) {
    fuzz::finding("the reading kept more points than it may");
  }
  std::set<std::int64_t> numbers;
  std::set<std::string> names;
  bool outside = false;
  for (std::size_t k = 0; k < r.points.size(); ++k) {
    const ImportedPoint& p = r.points[k];
    if (!finiteKept(p.at.north) || !finiteKept(p.at.east) ||
        (p.extras.elevation && !finiteKept(*p.extras.elevation))) {
      fuzz::finding("a point read with a value the calculator cannot keep");
    }
    for (const char c : p.extras.description + p.name) {
      if (static_cast<unsigned char>(c) < ' ' || c == '\x7F') {
        fuzz::finding("a description or name holds a control character");
      }
    }
    if (p.name.empty() ? !numbers.insert(p.number).second : !names.insert(p.name).second) {
      fuzz::finding("a point read twice");
    }
    if (p.name.empty() && p.number < 1) fuzz::finding("a point number below 1");
    const bool thisOutside = !p.name.empty() || p.number > kHighestPoint;
    if (thisOutside && !outside && r.firstOutside != k) {
      fuzz::finding("the first point beyond the store is not the one the reading names");
    }
    outside = outside || thisOutside;
  }
  if (outside != r.firstOutside.has_value() && r.pointCount == static_cast<long>(r.points.size())) {
    fuzz::finding("the reading names points beyond the store that are not there");
  }
}

bool sameReading(const PointFileReading& a, const PointFileReading& b) {
  if (a.refusal.has_value() != b.refusal.has_value()) return false;
  if (a.refusal)
    return a.refusal->line == b.refusal->line && a.refusal->reason == b.refusal->reason;
  if (a.points.size() != b.points.size() || a.headerOrder != b.headerOrder) return false;
  for (std::size_t k = 0; k < a.points.size(); ++k) {
    const ImportedPoint& p = a.points[k];
    const ImportedPoint& q = b.points[k];
    if (p.number != q.number || p.name != q.name || p.line != q.line || p.at.north != q.at.north ||
        p.at.east != q.at.east || p.extras.elevation != q.extras.elevation ||
        p.extras.description != q.extras.description) {
      return false;
    }
  }
  return true;
}

// Within what four decimals keep of a value: half a unit of the fourth place, or the value's
// own rounding where it is larger.
bool nearAsExported(double got, double want) {
  return std::fabs(got - want) <= 5E-5 + 1E-15 * std::fabs(want);
}

// A file of numbered points in the store, exported in `format` and read again.
void checkRoundTrip(const PointFileReading& r, const PointFileLayout& format) {
  if (r.refusal || r.firstOutside || r.points.empty()) return;
  std::string text;
  for (const ImportedPoint& p : r.points)
    appendPointRecord(text, format, static_cast<int>(p.number), p.at, &p.extras);
  fuzz::writeFile("OUT.CSV", text);
  const PointFileReading back = readPointFile("OUT.CSV", format, kHighestPoint);
  if (back.refusal || back.points.size() != r.points.size()) {
    fuzz::finding("an exported file does not read back: " +
                  (back.refusal ? back.refusal->reason : std::string("a point count")));
  }
  const bool extras = format.has(PointField::Z);
  for (std::size_t k = 0; k < r.points.size(); ++k) {
    const ImportedPoint& p = r.points[k];
    const ImportedPoint& q = back.points[k];
    if (q.number != p.number || !nearAsExported(q.at.north, p.at.north) ||
        !nearAsExported(q.at.east, p.at.east)) {
      fuzz::finding("an exported point reads back elsewhere");
    }
    if (!extras) continue;
    if (q.extras.description != p.extras.description ||
        q.extras.elevation.has_value() != p.extras.elevation.has_value() ||
        (p.extras.elevation && !nearAsExported(*q.extras.elevation, *p.extras.elevation))) {
      fuzz::finding("an exported point reads back with other extras: [" + p.extras.description +
                    "] [" + q.extras.description + "]");
    }
  }
}

std::string withCrLf(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

void importThroughSession(const char* format) {
  const std::vector<std::string> lines = {"IMP",     kFileName, format,   "1",   "DXF",
                                          "OUT.DXF", "CLR",     "0,1200", "IMP", kFileName,
                                          format,    "",        "STOP"};
  fuzz::runCheckedSession(lines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder("points");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* const formatName = kFormats[data[0] % kFormats.size()];
  const PointFileLayout format = *pointFileFormat(formatName);
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::emptyScratchFolder();
  fuzz::writeFile(kFileName, bytes);
  const PointFileReading reading = readPointFile(kFileName, format, kHighestPoint);
  checkReading(reading);
  if (bytes.find('\r') == std::string_view::npos) {
    fuzz::writeFile(kFileName, withCrLf(bytes));
    if (!sameReading(reading, readPointFile(kFileName, format, kHighestPoint))) {
      fuzz::finding("the file reads otherwise with CR LF line ends");
    }
    fuzz::writeFile(kFileName, bytes);
  }
  checkRoundTrip(reading, format);
  importThroughSession(formatName);
  return 0;
}
