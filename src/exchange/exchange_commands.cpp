// IMP, EXP and DXF: points in from and out to the point files of field and office software,
// and the drawing for CAD.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/precision.hpp"
#include "exchange/commands.hpp"
#include "exchange/dxf_drawing.hpp"
#include "exchange/point_file_format.hpp"
#include "exchange/point_file_reader.hpp"
#include "exchange/point_file_writer.hpp"
#include "loop/command_frame.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"
#include "platform/atomic_file.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The largest answer to FIRST POINT NUMBER? that is read as a number.
constexpr std::int64_t kLargestFirstNumber = 999'999'999;

void refuseFile(Session& s, const std::string& name, long line, const std::string& reason) {
  s.fail("FILE " + name + " LINE " + std::to_string(line) + ": " + reason);
  s.switchToKeyboard();
}

std::string beyondTheStore(const Session& s, std::int64_t number) {
  return "POINT " + std::to_string(number) + " BEYOND " + std::to_string(s.points.highest());
}

// The answer to FIRST POINT NUMBER?, read as the format is: from a running command file its
// next item, shown; else one item at the keyboard. nullopt for any answer but a whole number
// from 1 on (the empty answer and the quit answer too).
std::optional<std::int64_t> readFirstPointNumber(Session& s) {
  std::string answer;
  if (auto item = s.readCommandFileItem()) {
    s.console.printLine(*item);
    answer = std::move(*item);
  } else {
    answer = s.keyboardItem("FIRST POINT NUMBER? ");
  }
  const std::optional<double> value = parseFileNumber(answer);
  if (!value || *value != std::floor(*value) || *value < 1 ||
      *value > static_cast<double>(kLargestFirstNumber)) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*value);
}

// The unit a point file's lengths were converted from, as IMP's count line ends; empty when
// they were in the job's foot.
std::string convertedFrom(const PointFileChoice& choice, Foot job) {
  if (fileToJob(choice.unit, job).identity()) return {};
  switch (choice.unit) {
    case FileUnit::Metres:
      return ", CONVERTED FROM METRES";
    case FileUnit::UsSurveyFeet:
      return ", CONVERTED FROM US SURVEY FEET";
    case FileUnit::InternationalFeet:
      return ", CONVERTED FROM INTERNATIONAL FEET";
    case FileUnit::JobFoot:
      break;
  }
  return {};
}

// The point's coordinates and elevation in another unit.
void convert(ImportedPoint& point, const LengthConversion& conversion) {
  if (conversion.identity()) return;
  point.at = Point{conversion(point.at.north), conversion(point.at.east)};
  if (point.extras.elevation) point.extras.elevation = conversion(*point.extras.elevation);
}

void storeImported(Session& s, ImportedPoint& point, int number) {
  s.points.set(number, point.at);
  if (point.extras.description.empty()) point.extras.description = std::move(point.name);
  if (!point.extras.empty()) s.attributes.give(s.points, number, std::move(point.extras));
}

std::string withHeaderOrder(std::string result, const PointFileReading& file) {
  if (!file.headerOrder.empty()) result += ", ORDER FROM HEADER: " + file.headerOrder;
  return result;
}

// A file whose points the store cannot take by their numbers (beyond its last point, or
// names): said so, and stored from the first point number the surveyor gives, in file order,
// when all of them fit in empty points; refused otherwise.
void importRenumbered(Session& s, const std::string& name, PointFileReading& file,
                      const std::string& converted) {
  if (file.beyond()) {
    const std::string range = file.lowestBeyond == file.highestBeyond
                                  ? beyondTheStore(s, file.lowestBeyond)
                                  : "POINTS " + std::to_string(file.lowestBeyond) + " TO " +
                                        std::to_string(file.highestBeyond) + " BEYOND " +
                                        std::to_string(s.points.highest());
    s.console.printLine("FILE " + name + ": " + range);
  }
  if (file.named) s.console.printLine("FILE " + name + ": POINT NAMES");
  const std::optional<std::int64_t> first = readFirstPointNumber(s);
  if (!first) {
    const ImportedPoint& outside = file.points[*file.firstOutside];
    return refuseFile(s, name, outside.line,
                      outside.name.empty() ? beyondTheStore(s, outside.number) : "POINT NUMBER");
  }
  const std::int64_t last = *first + file.pointCount - 1;
  if (last > s.points.highest()) {
    // The first point that passes the store: the points before it fit, so it is kept.
    const std::int64_t fitting = std::max<std::int64_t>(s.points.highest() - *first + 1, 0);
    const ImportedPoint& passing = file.points[static_cast<size_t>(fitting)];
    return refuseFile(s, name, passing.line, beyondTheStore(s, *first + fitting));
  }
  const int from = static_cast<int>(*first);
  for (size_t k = 0; k < file.points.size(); ++k) {
    const int number = from + static_cast<int>(k);
    if (!s.points.isEmpty(number)) {
      return refuseFile(s, name, file.points[k].line,
                        "POINT " + std::to_string(number) + " ALREADY STORED");
    }
  }
  for (size_t k = 0; k < file.points.size(); ++k)
    storeImported(s, file.points[k], from + static_cast<int>(k));
  s.console.printLine(withHeaderOrder(std::to_string(file.points.size()) + " POINTS IMPORTED AS " +
                                          std::to_string(from) + " TO " + std::to_string(last),
                                      file) +
                      converted);
}

}  // namespace

void handleImp(Session& s) {
  showFormatHelp(s, FormatHelp::ImportFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto format = readPointFileFormat(s);
  if (!format) return;
  PointFileReading file =
      readPointFile(name, format->layout, s.points.highest(), [&s] { s.safePoint(); });
  if (!file.opened) return reportFileNotFound(s, name);
  if (file.refusal) return refuseFile(s, name, file.refusal->line, file.refusal->reason);
  const LengthConversion toJob = fileToJob(format->unit, s.foot);
  for (ImportedPoint& point : file.points)
    convert(point, toJob);
  const std::string converted = convertedFrom(*format, s.foot);
  if (file.firstOutside) return importRenumbered(s, name, file, converted);
  int replaced = 0;
  for (ImportedPoint& point : file.points) {
    const int number = static_cast<int>(point.number);
    if (!s.points.isEmpty(number)) ++replaced;
    storeImported(s, point, number);
  }
  s.console.printLine(withHeaderOrder(std::to_string(file.points.size()) + " POINTS IMPORTED, " +
                                          std::to_string(replaced) + " REPLACED",
                                      file) +
                      converted);
}

void handleExp(Session& s) {
  showFormatHelp(s, FormatHelp::ExportFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto format = readPointFileFormat(s);
  if (!format) return;
  // The reminder stands on the row above the entry: a row of its own, below the question.
  if (s.loop.inputSource == InputSource::KB && s.loop.repeatIndicator != kRepeatRequested)
    s.console.newLine();
  const LengthConversion toFile = fileToJob(format->unit, s.foot).inverse();
  withDataEntry(s, FormatHelp::PointsShown, [&](const DataEntry& e) {
    int first = 1;
    int last = s.points.highest();
    if (e.count() >= 1) first = last = e.point(1);
    if (e.count() >= 2) last = e.point(2);
    AtomicFile file(name);
    std::string line;
    int exported = 0;
    for (int p = std::max(first, 1); p <= last; ++p) {
      if (s.points.isEmpty(p)) continue;
      line.clear();
      ImportedPoint point{0, p, {}, s.points.get(p), {}};
      const PointExtras* extras = s.attributes.of(s.points, p);
      if (extras) point.extras = *extras;
      convert(point, toFile);
      appendPointRecord(line, format->layout, p, point.at, extras ? &point.extras : nullptr);
      file.append(line);
      ++exported;
    }
    if (!file.commit()) return reportFileNotFound(s, name);
    s.console.printLine(std::to_string(exported) + " POINTS EXPORTED");
  });
}

void handleDxf(Session& s) {
  showFormatHelp(s, FormatHelp::DrawingFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto drawing = makeDxfDrawing(s.points, s.attributes, s.plot, s.loop.lastPlotCount, s.foot);
  if (!drawing) {
    s.fail("DRAWING " + name + " NOT WRITTEN: COORDINATE TOO LARGE");
    s.switchToKeyboard();
    return;
  }
  AtomicFile file(name);
  file.write(drawing->text);
  if (!file.commit()) return reportFileNotFound(s, name);
  s.console.printLine("DRAWING " + name + " WRITTEN: " + std::to_string(drawing->points) +
                      " POINTS, " + std::to_string(drawing->lines) + " LINES, " +
                      std::to_string(drawing->arcs) + " ARCS");
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
