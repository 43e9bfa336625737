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
#include "exchange/fixed_text.hpp"
#include "loop/plot_figure.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

constexpr double kExtentPerTextHeight = 150;
constexpr double kExtentPerPointSize = 200;
constexpr double kSmallestTextHeight = 0.1;
constexpr size_t kLongestText = 250;  // characters of a TEXT value, as CAD programs take them
constexpr int kByLayer = 256;
constexpr int kElevationDecimals = 3;  // of an elevation label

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

// The box around what a drawing holds, in drawing units (X east, Y north, Z up).
struct Extents {
  double minX = 0, maxX = 0, minY = 0, maxY = 0, minZ = 0, maxZ = 0;
  bool any = false;

  void take(double x, double y, double z) {
    if (!any) {
      minX = maxX = x;
      minY = maxY = y;
      minZ = maxZ = z;
      any = true;
      return;
    }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x);
    minY = std::min(minY, y);
    maxY = std::max(maxY, y);
    minZ = std::min(minZ, z);
    maxZ = std::max(maxZ, z);
  }
  double extent() const { return any ? std::max(maxX - minX, maxY - minY) : 0; }
};

// The characters a text shows: UTF-8 code points, at most kLongestText.
double shownCharacters(std::string_view text) {
  const auto count = std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  });
  return static_cast<double>(std::min(static_cast<size_t>(count), kLongestText));
}

// Where the labels of a point stand: its number above and to the right of it, its elevation
// to the right, its description below that; each label's left end and its base line.
struct LabelPlaces {
  double x = 0;
  double numberY = 0;
  double elevationY = 0;
  double descriptionY = 0;
};

LabelPlaces labelPlaces(Point at, double textHeight) {
  return {at.east + textHeight / 2, at.north + textHeight / 2, at.north - textHeight / 2,
          at.north - 1.5 * textHeight};
}

class DrawingWriter {
 public:
  DrawingWriter(const PointStore& points, const PointAttributes& attributes, DxfDrawing& drawing)
      : points_(points), attributes_(attributes), drawing_(drawing), w_(drawing.text) {}

  // The header: units of the job's foot, the extents, and points drawn as a cross in a circle
  // of a size that shows at the drawing's scale.
  void header(const Extents& extents, double pointSize, Foot foot) {
    dxf_.writeHeader(w_);
    variable("$INSUNITS", [&] { w_.dxfInt(70, foot == Foot::UsSurvey ? kUsSurveyFeet : kFeet); });
    variable("$MEASUREMENT", [&] { w_.dxfInt(70, 0); });  // imperial
    variable("$EXTMIN", [&] { corner(extents.minX, extents.minY, extents.minZ); });
    variable("$EXTMAX", [&] { corner(extents.maxX, extents.maxY, extents.maxZ); });
    variable("$PDMODE", [&] { w_.dxfInt(70, kCrossInCircle); });
    variable("$PDSIZE", [&] { w_.dxfReal(40, pointSize); });
    w_.sectionEnd();
    w_.sectionTables();
    dxf_.writeVPort(w_);
    w_.tableLinetypes(3);
    dxf_.writeLinetype(w_, DL_LinetypeData("BYBLOCK", "", 0, 0, 0.0));
    dxf_.writeLinetype(w_, DL_LinetypeData("BYLAYER", "", 0, 0, 0.0));
    dxf_.writeLinetype(w_, DL_LinetypeData("CONTINUOUS", "Solid line", 0, 0, 0.0));
    w_.tableEnd();
    const std::array<std::pair<const char*, int>, 6> layers = {{{"0", DL_Codes::white},
                                                                {"PNTS", DL_Codes::white},
                                                                {"PNTNO", DL_Codes::green},
                                                                {"DESC", DL_Codes::cyan},
                                                                {"ELEV", DL_Codes::yellow},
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
    const LabelPlaces place = labelPlaces(at, textHeight);
    text("PNTNO", std::to_string(p), place.x, place.numberY, z, textHeight);
    if (extras && extras->elevation) {
      text("ELEV", FixedText(*extras->elevation, kElevationDecimals), place.x, place.elevationY, z,
           textHeight);
    }
    if (extras && !extras->description.empty()) {
      text("DESC", dxfText(extras->description), place.x, place.descriptionY, z, textHeight);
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
    const Point to = points_.get(a.to);
    const double radius = plotArcRadius(centre, from, to);
    if (!(radius > 0)) return;  // a circle of no size: CAD programs refuse it
    const ArcSweep sweep = shortArcSweep(centre, from, to);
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
  static constexpr int kFeet = 2;            // $INSUNITS: international feet
  static constexpr int kUsSurveyFeet = 21;   // $INSUNITS
  static constexpr int kCrossInCircle = 35;  // $PDMODE: a circle (32) with a cross (3)

  template <typename Value>
  void variable(const char* name, Value value) {
    w_.dxfString(9, name);
    value();
  }
  void corner(double x, double y, double z) {
    w_.dxfReal(10, x);
    w_.dxfReal(20, y);
    w_.dxfReal(30, z);
  }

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

// The box around everything drawn: the point marks, their labels (each character taken as
// wide as the text is high) and the arcs, from their ends and the quarter points they pass.
Extents drawnExtents(const PointStore& points, const PointAttributes& attributes,
                     const PlotFigure& figure, Extents extents, double textHeight) {
  points.forEachUsed([&](int p) {
    const Point at = points.get(p);
    const double z = elevationOf(points, attributes, p);
    const LabelPlaces place = labelPlaces(at, textHeight);
    const PointExtras* extras = attributes.of(points, p);
    double widest = shownCharacters(std::to_string(p));
    if (extras && extras->elevation) {
      widest = std::max(widest, shownCharacters(FixedText(*extras->elevation, kElevationDecimals)));
    }
    if (extras) widest = std::max(widest, shownCharacters(extras->description));
    extents.take(place.x + widest * textHeight, place.numberY + textHeight, z);
    extents.take(place.x, place.descriptionY, z);
  });
  for (const PlotFigureArc& a : figure.arcs) {
    const Point centre = points.get(a.centre);
    const Point from = points.get(a.from);
    const Point to = points.get(a.to);
    const double radius = plotArcRadius(centre, from, to);
    if (!(radius > 0)) continue;
    const ArcSweep sweep = shortArcSweep(centre, from, to);
    const double z = elevationOf(points, attributes, a.from);
    const auto at = [&](double angle) {
      extents.take(centre.east + radius * std::cos(angle), centre.north + radius * std::sin(angle),
                   z);
    };
    at(sweep.start);
    at(sweep.end);
    const double end = sweep.end < sweep.start ? sweep.end + 2 * kPi : sweep.end;
    for (int quarter = 0; quarter < 8; ++quarter) {
      const double angle = quarter * (kPi / 2);
      if (angle > sweep.start && angle < end) at(angle);
    }
  }
  return extents;
}

}  // namespace

std::optional<DxfDrawing> makeDxfDrawing(const PointStore& points,
                                         const PointAttributes& attributes, const PlotList& plot,
                                         int plotCount, Foot foot) {
  Extents marks;  // the points alone: their spread sets the size of text and point marks
  bool inRange = true;
  points.forEachUsed([&](int p) {
    const Point at = points.get(p);
    const double z = elevationOf(points, attributes, p);
    for (const double v : {at.north, at.east, z})
      inRange = inRange && std::fabs(v) <= kLargestDrawingCoordinate;
    marks.take(at.east, at.north, z);
  });
  if (!inRange) return std::nullopt;
  const double textHeight = std::max(marks.extent() / kExtentPerTextHeight, kSmallestTextHeight);
  const double pointSize = std::max(marks.extent() / kExtentPerPointSize, kSmallestTextHeight);
  const PlotFigure figure = plotFigure(points, plot, plotCount);
  const Extents extents = drawnExtents(points, attributes, figure, marks, textHeight);

  DxfDrawing drawing;
  DrawingWriter writer(points, attributes, drawing);
  writer.header(extents, pointSize, foot);
  points.forEachUsed([&](int p) { writer.point(p, textHeight); });
  for (const PlotFigureLine& l : figure.lines)
    writer.line(l);
  for (const PlotFigureArc& a : figure.arcs)
    writer.arc(a);
  writer.end();
  return drawing;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
