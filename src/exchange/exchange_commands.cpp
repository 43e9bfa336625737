// IMP, EXP and DXF: points in from and out to the point files of field and office software,
// and the drawing for CAD.

#include <string>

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

namespace korvelin::inline KORVELIN_PRECISION_NS {

void handleImp(Session& s) {
  showFormatHelp(s, FormatHelp::ImportFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto format = readPointFileFormat(s);
  if (!format) return;
  PointFileReading file = readPointFile(name, *format);
  if (!file.opened) return reportFileNotFound(s, name);
  if (file.refusal) {
    s.fail("FILE " + name + " LINE " + std::to_string(file.refusal->line) + ": " +
           file.refusal->reason);
    s.switchToKeyboard();
    return;
  }
  int replaced = 0;
  for (ImportedPoint& point : file.points) {
    if (!s.points.isEmpty(point.number)) ++replaced;
    s.points.set(point.number, point.at);
    if (!point.extras.empty()) s.attributes.give(s.points, point.number, std::move(point.extras));
  }
  std::string result = std::to_string(file.points.size()) + " POINTS IMPORTED, " +
                       std::to_string(replaced) + " REPLACED";
  if (!file.headerOrder.empty()) result += ", ORDER FROM HEADER: " + file.headerOrder;
  s.console.printLine(result);
}

void handleExp(Session& s) {
  showFormatHelp(s, FormatHelp::ExportFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto format = readPointFileFormat(s);
  if (!format) return;
  // The reminder stands on the row above the entry: a row of its own, below the question.
  if (s.loop.inputSource == InputSource::KB && s.loop.repeatIndicator != kRepeatRequested)
    s.console.newLine();
  withDataEntry(s, FormatHelp::PointsShown, [&](const DataEntry& e) {
    int first = 1;
    int last = kHighestPoint;
    if (e.count() >= 1) first = last = e.point(1);
    if (e.count() >= 2) last = e.point(2);
    AtomicFile file(name);
    std::string line;
    int exported = 0;
    for (int p = std::max(first, 1); p <= last; ++p) {
      if (s.points.isEmpty(p)) continue;
      line.clear();
      appendPointLine(line, *format, p, s.points.get(p), s.attributes.of(s.points, p));
      file.write(line);
      ++exported;
    }
    if (!file.commit()) return reportFileNotFound(s, name);
    s.console.printLine(std::to_string(exported) + " POINTS EXPORTED");
  });
}

void handleDxf(Session& s) {
  showFormatHelp(s, FormatHelp::DrawingFile);
  const std::string name = s.readNameItem("FILE NAME");
  const auto drawing = makeDxfDrawing(s.points, s.attributes, s.plot, s.loop.lastPlotCount);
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

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
