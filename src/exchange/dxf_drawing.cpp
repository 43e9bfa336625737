#include "exchange/dxf_drawing.hpp"

#include <dl_dxf.h>
#include <dl_writer_ascii.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/point_attributes.hpp"
#include "core/point_store.hpp"
#include "loop/plot_figure.hpp"
#include "loop/session.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

constexpr double kExtentPerTextHeight = 150;
constexpr double kSmallestTextHeight = 0.1;
constexpr size_t kLongestText = 250;  // characters of a TEXT value, as CAD programs take them
constexpr int kByLayer = 256;

// A DXF writer of the library whose every group goes into a string: the numbers are
// formatted here in full, and nothing is written to a file the library would open (its own
// file name is empty and never opened).
class TextWriter final : public DL_WriterA {
 public:
  explicit TextWriter(std::string& out) : DL_WriterA("", DL_VERSION_2000), out_(out) {}

  void dxfReal(int gc, double value) const override {
    groupCode(gc);
    std::array<char, 400> text{};  // the longest fixed form of a double
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    const std::string_view written(text.data(), error == std::errc{} ? end - text.data() : 0);
    out_ += written.empty() ? "0" : written;
    if (written.find('.') == std::string_view::npos) out_ += ".0";
    out_ += '\n';
  }
  void dxfInt(int gc, int value) const override {
    groupCode(gc);
    out_ += std::to_string(value);
    out_ += '\n';
  }
  void dxfHex(int gc, int value) const override {
    groupCode(gc);
    std::array<char, 16> text{};
    const auto [end, error] =
        std::to_chars(text.data(), text.data() + text.size(), static_cast<unsigned>(value), 16);
    for (const char* c = text.data(); c != end; ++c)
      out_ += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    out_ += '\n';
  }
  void dxfString(int gc, const char* value) const override {
    dxfString(gc, std::string_view(value));
  }
  void dxfString(int gc, const std::string& value) const override {
    dxfString(gc, std::string_view(value));
  }

 private:
  void dxfString(int gc, std::string_view value) const {
    groupCode(gc);
    out_ += value;
    out_ += '\n';
  }
  void groupCode(int gc) const {
    if (gc < 10)
      out_ += "  ";
    else if (gc < 100)
      out_ += ' ';
    out_ += std::to_string(gc);
    out_ += '\n';
  }

  std::string& out_;
};

// A description as the text of a TEXT entity: ASCII as it is, other UTF-8 characters as
// \U+XXXX, which CAD programs show as the character; a byte that is not UTF-8 becomes "?".
std::string dxfText(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < kLongestText;) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      out += c < ' ' ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    unsigned code = length == 4 ? c & 0x07u : length == 3 ? c & 0x0Fu : c & 0x1Fu;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      code = (code << 6) | (next & 0x3Fu);
    }
    if (!valid || code > 0xFFFF) {
      out += '?';
      i += valid ? length : 1;
      continue;
    }
    std::array<char, 8> hex{};
    std::to_chars(hex.data(), hex.data() + hex.size(), code, 16);
    std::string digits(hex.data());
    for (char& d : digits)
      d = static_cast<char>(std::toupper(static_cast<unsigned char>(d)));
    out += "\\U+" + std::string(4 - digits.size(), '0') + digits;
    i += length;
  }
  return out;
}

// The elevation of the point stored at p, 0 when it has none.
double elevationOf(const PointStore& points, const PointAttributes& attributes, int p) {
  const PointExtras* extras = attributes.of(points, p);
  return extras && extras->elevation ? *extras->elevation : 0;
}

struct Bounds {
  double minE = 0, maxE = 0, minN = 0, maxN = 0;
  bool any = false;

  void take(Point p) {
    if (!any) {
      minE = maxE = p.east;
      minN = maxN = p.north;
      any = true;
      return;
    }
    minE = std::min(minE, p.east);
    maxE = std::max(maxE, p.east);
    minN = std::min(minN, p.north);
    maxN = std::max(maxN, p.north);
  }
  double extent() const { return any ? std::max(maxE - minE, maxN - minN) : 0; }
};

class DrawingWriter {
 public:
  DrawingWriter(const PointStore& points, const PointAttributes& attributes, DxfDrawing& drawing)
      : points_(points), attributes_(attributes), drawing_(drawing), w_(drawing.text) {}

  void header() {
    dxf_.writeHeader(w_);
    w_.sectionEnd();
    w_.sectionTables();
    dxf_.writeVPort(w_);
    w_.tableLinetypes(3);
    dxf_.writeLinetype(w_, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf_.writeLinetype(w_, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf_.writeLinetype(w_, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w_.tableEnd();
    const std::array<std::pair<const char*, int>, 5> layers = {{{"0", DL_Codes::white},
                                                                {"PNTS", DL_Codes::white},
                                                                {"PNTNO", DL_Codes::green},
                                                                {"DESC", DL_Codes::cyan},
                                                                {"PLOT", DL_Codes::red}}};
    w_.tableLayers(static_cast<int>(layers.size()));
    for (const auto& [name, colour] : layers) {
      dxf_.writeLayer(w_, DL_LayerData(name, 0),
                      DL_Attributes("", colour, -3 /* default line weight */, "CONTINUOUS", 1.0));
    }
    w_.tableEnd();
    w_.tableStyle(1);
    dxf_.writeStyle(w_, DL_StyleData("STANDARD", 0, 0.0, 1.0, 0.0, 0, 2.5, "txt", ""));
    w_.tableEnd();
    dxf_.writeView(w_);
    dxf_.writeUcs(w_);
    w_.tableAppid(1);
    dxf_.writeAppid(w_, "ACAD");
    w_.tableEnd();
    dxf_.writeDimStyle(w_, 2.5, 0.625, 0.625, 0.625, 2.5);
    dxf_.writeBlockRecord(w_);
    w_.tableEnd();
    w_.sectionEnd();
    w_.sectionBlocks();
    for (const char* block : {"*Model_Space", "*Paper_Space", "*Paper_Space0"}) {
      dxf_.writeBlock(w_, DL_BlockData(block, 0, 0.0, 0.0, 0.0));
      dxf_.writeEndBlock(w_, block);
    }
    w_.sectionEnd();
    w_.sectionEntities();
  }

  void point(int p, double textHeight) {
    const Point at = points_.get(p);
    const PointExtras* extras = attributes_.of(points_, p);
    const double z = elevation(p);
    dxf_.writePoint(w_, DL_PointData(at.east, at.north, z), on("PNTS"));
    const double x = at.east + textHeight / 2;
    text("PNTNO", std::to_string(p), x, at.north + textHeight / 2, z, textHeight);
    if (extras && !extras->description.empty()) {
      text("DESC", dxfText(extras->description), x, at.north - 1.5 * textHeight, z, textHeight);
    }
    ++drawing_.points;
  }

  void line(const PlotFigureLine& l) {
    const Point a = points_.get(l.from);
    const Point b = points_.get(l.to);
    dxf_.writeLine(
        w_, DL_LineData(a.east, a.north, elevation(l.from), b.east, b.north, elevation(l.to)),
        on("PLOT"));
    ++drawing_.lines;
  }

  void arc(const PlotFigureArc& a) {
    const Point centre = points_.get(a.centre);
    const Point from = points_.get(a.from);
    const double radius = Distance(centre, from);
    if (!(radius > 0)) return;  // a circle of no size: CAD programs refuse it
    const ArcSweep sweep = shortArcSweep(centre, from, points_.get(a.to));
    constexpr double kDegrees = 180 / kPi;
    dxf_.writeArc(w_,
                  DL_ArcData(centre.east, centre.north, elevation(a.from), radius,
                             sweep.start * kDegrees, sweep.end * kDegrees),
                  on("PLOT"));
    ++drawing_.arcs;
  }

  void end() {
    w_.sectionEnd();
    dxf_.writeObjects(w_);
    dxf_.writeObjectsEnd(w_);
    w_.dxfEOF();
  }

 private:
  static DL_Attributes on(const char* layer) {
    return DL_Attributes(layer, kByLayer, -1 /* by layer */, "BYLAYER", 1.0);
  }

  double elevation(int p) const { return elevationOf(points_, attributes_, p); }

  void text(const char* layer, const std::string& value, double x, double y, double z,
            double height) {
    dxf_.writeText(w_, DL_TextData(x, y, z, x, y, z, height, 1.0, 0, 0, 0, value, "STANDARD", 0.0),
                   on(layer));
  }

  const PointStore& points_;
  const PointAttributes& attributes_;
  DxfDrawing& drawing_;
  TextWriter w_;
  DL_Dxf dxf_;
};

}  // namespace

std::optional<DxfDrawing> makeDxfDrawing(const PointStore& points,
                                         const PointAttributes& attributes, const PlotList& plot,
                                         int plotCount) {
  Bounds bounds;
  bool inRange = true;
  points.forEachUsed([&](int p) {
    const Point at = points.get(p);
    for (const double v : {at.north, at.east, elevationOf(points, attributes, p)})
      inRange = inRange && std::fabs(v) <= kLargestDrawingCoordinate;
    bounds.take(at);
  });
  if (!inRange) return std::nullopt;
  const double textHeight = std::max(bounds.extent() / kExtentPerTextHeight, kSmallestTextHeight);

  DxfDrawing drawing;
  DrawingWriter writer(points, attributes, drawing);
  writer.header();
  points.forEachUsed([&](int p) { writer.point(p, textHeight); });
  const PlotFigure figure = plotFigure(points, plot, plotCount);
  for (const PlotFigureLine& l : figure.lines)
    writer.line(l);
  for (const PlotFigureArc& a : figure.arcs)
    writer.arc(a);
  writer.end();
  return drawing;
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
