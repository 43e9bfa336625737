// TPR and ARE: the area of a boundary through stored points, circular arcs included, and (TPR)
// the boundary as a titled listing of points and courses. An arc is written in the boundary
// list as its centre point with a minus sign, between the arc's two end points.

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/circle_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/arc_radius.hpp"
#include "traverse/commands.hpp"
#include "traverse/listing_area.hpp"
#include "traverse/traverse.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

const std::array<std::array<std::string_view, 3>, 2> DirectionHeadingTable = {{
    {" AZIM ", "BEARNG", " ANGLE"},
    {" ", " ", "C.C.W"},
}};

namespace {

constexpr double kSquareFeetPerAcre = 43560;

// Screen columns of the listing.
constexpr int kTitleCentre = 40;      // the title is centred on this column
constexpr int kDirectionColumn = 41;  // second row of the direction column's heading
constexpr int kArcLengthColumn = 69;  // second row of the arc length's heading
constexpr int kCourseColumn = 35;     // a course's direction, distance and arc length

// An arc whose central angle is within this of a half turn (about 21 seconds of arc) has its
// chord through the centre to within the rounding of typed coordinates: which side of the chord
// it bulges to is not told by the points, and the listing says so.
constexpr double kHalfTurnTolerance = 1E-4;  // radians

// Direction columns of the listing.
enum class Style { Azimuths = 1, Bearings = 2, CounterClockwiseAngles = 3 };

struct Heading {
  Style style;
  std::string title;
};

// One value of the boundary list: a point, or the centre of an arc between its neighbours.
struct BoundaryItem {
  int point = 0;
  bool arc = false;
};

// The items of TPR's style and title line: two typed at the keyboard, or the next two items
// of the command file, not echoed. A first item "Q" comes alone.
std::vector<std::string> readHeadingItems(Session& s) {
  std::vector<std::string> items;
  // A file that ends part-way is announced; the line is then typed at the keyboard instead.
  while (items.size() < 2) {
    auto item = s.readCommandFileItem();
    if (!item) break;
    items.push_back(std::move(*item));
    if (items.front() == "Q") return items;
  }
  if (items.size() == 2) return items;
  return s.keyboardItems("? ", 2, "Q");
}

// The direction style and the title; nullopt on the quit answer "Q" as the first item.
std::optional<Heading> readHeading(Session& s) {
  for (;;) {
    const std::vector<std::string> items = readHeadingItems(s);
    if (items.front() == "Q") return std::nullopt;
    const auto style = roundedWhole(readNumber(items[0]), 1, 3);
    if (style) return Heading{static_cast<Style>(*style), items[1]};
    s.invalidData();
  }
}

// Checks a boundary list before anything is printed: its first and last values are points,
// no two arc items stand side by side, every point number is in the store's range and every
// point holds coordinates.
std::vector<BoundaryItem> boundaryOf(Session& s, const DataEntry& e) {
  const int n = e.count();
  if (n == 0 || e.value(1) <= 0 || e.value(n) <= 0) throw InvalidData{};
  std::vector<BoundaryItem> items(n + 1);  // items[1..n]
  for (int i = 1; i <= n; ++i) {
    // The last value is a point, so an arc item always has a value after it.
    const bool arc = e.value(i) <= 0;
    if (arc && e.value(i + 1) <= 0) throw InvalidData{};
    const auto p = roundedWhole(std::fabs(e.value(i)), 0, e.highestPoint());
    if (!p) throw InvalidData{};
    items[i] = BoundaryItem{*p, arc};
  }
  for (int i = 1; i <= n; ++i)
    s.input(items[i].point);
  return items;
}

// Signed area of the triangle a, b, c: positive for one sense of turning, negative for the
// other.
double triangle(Point a, Point b, Point c) {
  return 0.5 *
         (a.north * (b.east - c.east) + b.north * (c.east - a.east) + c.north * (a.east - b.east));
}

double sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Azimuth of a course for the listing: the azimuth rule, or 90 degrees less the azimuth with
// the differences exchanged; a course of length 0 gets 180 degrees.
Azimuth courseAzimuth(Delta d) {
  if (d.east < d.north) return AzimuthFromDeltas(d.north, d.east);
  return Azimuth{kPi / 2 - AzimuthFromDeltas(d.east, d.north).rad};
}

struct Arc {
  double sectorArea = 0;
  double length = 0;
  bool halfTurn = false;
};

enum class ArcState { None, Begun, Ending };

class Figure {
 public:
  Figure(Session& s, std::vector<BoundaryItem> items, std::optional<Heading> heading)
      : s_(s), items_(std::move(items)), heading_(std::move(heading)) {}

  // Lists (TPR) and measures the figure; false when the surveyor stopped at a radius
  // discrepancy.
  bool run() {
    const int n = count();
    if (n >= 2) previous_ = AzimuthFromDeltas(at(n) - at(n - 1));
    if (heading_) printHeading();
    for (int i = 1; i <= n; ++i) {
      if (items_[i].arc) {
        if (!measureArc(i)) return false;
      } else {
        if (i > 1 && items_[i - 1].arc) state_ = ArcState::Ending;
        if (heading_ && i > 1) printCourse(i);
      }
      addToArea(i);
    }
    if (heading_) printPoint(n);
    return true;
  }

  double area() const { return std::fabs(area_); }

 private:
  int count() const { return static_cast<int>(items_.size()) - 1; }
  Point at(int i) const { return s_.points.get(items_[i].point); }

  void printHeading() {
    static const Template kColumns(
        " PT.       NORTH        EAST           \\    \\        DISTANCE        ARC");
    static const Template kSecondRow("\\    \\");
    const auto column = static_cast<int>(heading_->style) - 1;
    Console& c = s_.console;
    const double titleColumn =
        std::round(kTitleCentre - static_cast<double>(heading_->title.size()) / 2);
    c.moveToColumn(titleColumn < 1 ? 1 : static_cast<int>(titleColumn));
    c.printLine(heading_->title);
    c.newLine();
    c.printLine(kColumns({DirectionHeadingTable[0][column]}));
    c.moveToColumn(kDirectionColumn);
    c.print(kSecondRow({DirectionHeadingTable[1][column]}));
    c.moveToColumn(kArcLengthColumn);
    c.printLine("LENGTH");
  }

  void printPoint(int i) {
    static const Template kPoint("#### #######.### #######.###");
    const Point p = at(i);
    s_.console.printLine(kPoint({items_[i].point, p.north, p.east}));
  }

  // The course that ends at item i: from the point before it, or along the chord of the arc
  // that ends there.
  void printCourse(int i) {
    static const Template kCourse("!#### ### ### ! ######.###");
    static const Template kArcLength("    ######.###");
    const bool chord = items_[i - 1].arc;
    const int from = chord ? i - 2 : i - 1;
    printPoint(from);
    const Delta d = at(i) - at(from);
    const auto distance = static_cast<Real>(Distance(at(from), at(i)));
    const Azimuth az = courseAzimuth(d);
    const char* north = "";
    const char* east = "";
    Dms dms;
    switch (heading_->style) {
      case Style::Azimuths:
        dms = AngleToDMS(az);
        break;
      case Style::Bearings: {
        const PrintedBearing b = printedBearing(az);
        dms = b.angle;
        north = b.north;
        east = b.east;
        break;
      }
      case Style::CounterClockwiseAngles:
        dms = AngleToDMS(previous_ + Angle{kPi} - az);
        previous_ = az;
        break;
    }
    std::string line = kCourse({north, dms.deg, dms.min, dms.sec, east, distance});
    if (chord) line += kArcLength({arc_.length});
    s_.console.moveToColumn(kCourseColumn);
    s_.console.printLine(line);
    if (chord && arc_.halfTurn) {
      s_.console.printLine("CAUTION: ANGLE SUBTENDED BY ARC IS 180 DEGREES. RESULTS UNPREDICTABLE");
    }
  }

  // The arc whose centre is item i, between items i - 1 and i + 1. False when the surveyor
  // does not go on after a radius discrepancy.
  bool measureArc(int i) {
    const Point centre = at(i);
    const auto radius = confirmedArcRadius(s_, items_[i].point, centre, at(i - 1), at(i + 1));
    if (!radius) return false;
    const double delta =
        MinorArcAngle(AzimuthFromDeltas(at(i - 1) - centre), AzimuthFromDeltas(at(i + 1) - centre))
            .rad;
    const double r = *radius;
    arc_ = Arc{r * r * delta / 2, r * delta, std::fabs(delta - kPi) < kHalfTurnTolerance};
    return true;
  }

  // The triangle fan from the first point; at the end of an arc its triangle PC, centre, PT
  // gives the sign with which the sector is taken out.
  void addToArea(int i) {
    if (i >= 2) {
      const Point first = at(1);
      const double t = triangle(first, at(i - 1), at(i));
      area_ += t;
      if (state_ != ArcState::None) arcTriangle_ += t;
      if (state_ == ArcState::Ending) {
        arcTriangle_ += triangle(first, at(i), at(i - 2));
        area_ -= sign(arcTriangle_) * arc_.sectorArea;
        arcTriangle_ = 0;
        state_ = ArcState::None;
      }
    }
    if (i < count() && items_[i + 1].arc) state_ = ArcState::Begun;
  }

  Session& s_;
  std::vector<BoundaryItem> items_;
  std::optional<Heading> heading_;
  Azimuth previous_;  // the direction the counter-clockwise angles are turned from
  Arc arc_;
  ArcState state_ = ArcState::None;
  double area_ = 0;
  double arcTriangle_ = 0;
};

void printArea(Session& s, double area) {
  static const Template kTotal("TOTAL AREA = ##########.### SQ.FT.   OR ########.### ACRES");
  printAreaLine(s, area);
  double& total = s.loop.runningAreaTotal;
  total += area;
  if (area != total) s.console.printLine(kTotal({total, total / kSquareFeetPerAcre}));
}

// TPR lists the boundary under a heading before its area; ARE gives the area alone.
enum class Output { ListingAndArea, AreaOnly };

void measureBoundary(Session& s, Output output) {
  const bool listing = output == Output::ListingAndArea;
  showFormatHelp(s, FormatHelp::SeeDocumentation);
  std::optional<Heading> heading;
  if (listing) {
    heading = readHeading(s);
    if (!heading) return;
  }
  readFollowingEntry(s, [&](const DataEntry& e) {
    Figure figure(s, boundaryOf(s, e), heading);
    if (figure.run()) printArea(s, figure.area());
  });
}

}  // namespace

void printAreaLine(Session& s, double area) {
  static const Template kArea("AREA       = ##########.### SQ.FT.   OR ########.### ACRES");
  s.console.newLine();
  s.console.printLine(kArea({area, area / kSquareFeetPerAcre}));
}

void handleTpr(Session& s) { measureBoundary(s, Output::ListingAndArea); }

void handleAre(Session& s) { measureBoundary(s, Output::AreaOnly); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
