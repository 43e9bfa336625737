/*
 * Writes a finished network adjustment to the session's console as a fixed sequence of sections:
 * counts, statistics, adjusted points and elevations, error ellipses, residuals, relative
 * precision. Nothing is adjusted here; values are only converted to display units, laid out
 * through templates and marked. Every row goes through one shared line counter, which decides when
 * a terminal pauses. Coordinates are read back from the session's point store, so the store must
 * already hold the adjusted ones when the report starts.
 */
#include "adjust/network_report.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "adjust/plane_geometry.hpp"
#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

using adjust::Adjustment;

// The lines of the report; at a terminal a key is waited for after every screenful.
class Listing {
 public:
  explicit Listing(Session& s) : s_(s) {}
  void line(std::string_view text) {
    s_.console.printLine(text);
    // Blank lines and headings count too, since they come through here as well. The count restarts
    // at the limit even when the output is no terminal; only the wait for a key depends on that.
    if (++lines_ == Session::kListPause) {
      lines_ = 0;
      if (s_.console.isTerminal()) s_.waitKey();
    }
  }

 private:
  Session& s_;
  int lines_ = 0;
};

// An angle of 0 up to one turn as degrees, minutes and seconds, the seconds rounded to
// `decimals` places.
struct DmsFields {
  int deg = 0;
  int min = 0;
  double sec = 0;
};

// The whole angle is rounded once, in units of the last place shown, and only then split, so a
// seconds field never shows 60. With one decimal, 0-00-59.96 becomes 599.6 tenths, rounds to 600
// and gives 0-01-00.0. Any `decimals` other than 0 gives tenths.
DmsFields dmsFields(double radians, int decimals) {
  const std::int64_t per = decimals == 0 ? 1 : 10;
  const std::int64_t turn = 360LL * 3600 * per;
  std::int64_t units = std::llround(radians * adjust::kSecondsPerRadian * static_cast<double>(per));
  // Rounding can reach a full turn: 359-59-59.96 rounds to 12960000 tenths, which wraps to
  // 0-00-00.0. Adding `turn` before the second remainder brings a negative angle into range too,
  // as `%` keeps the sign of its left side.
  units = ((units % turn) + turn) % turn;
  DmsFields f;
  f.deg = static_cast<int>(units / (3600 * per));
  f.min = static_cast<int>(units / (60 * per) % 60);
  f.sec = static_cast<double>(units % (60 * per)) / static_cast<double>(per);
  return f;
}

const char* verdict(bool passed) { return passed ? "  PASSED" : "  FAILED"; }

void printCounts(Listing& out, const Network& net, const Adjustment& adj) {
  static const Template kPoints("POINTS=#####  FIXED=#####  OBSERVATIONS=######");
  static const Template kUnknowns("UNKNOWNS=######  DEGREES OF FREEDOM=######");
  static const Template kIterations("ITERATIONS=##");
  out.line(kPoints({net.pointCount, net.fixedCount, adj.observations}));
  out.line(kUnknowns({adj.unknowns, adj.redundancy}));
  out.line(kIterations({adj.iterations}));
}

void printStatistics(Listing& out, const Adjustment& adj) {
  static const Template kVariance("REFERENCE VARIANCE=#######.####");
  static const Template kUnitWeight("STANDARD ERROR OF UNIT WEIGHT=#######.####");
  static const Template kTest("CHI-SQUARE TEST (95%): ####.### < ####.### < ####.###");
  // Without a test the variance lines are left out as well, and the return is what allows
  // `*adj.test` to be read below.
  if (!adj.test) {
    out.line("NO REDUNDANCY");
    return;
  }
  out.line(kVariance({adj.referenceVariance}));
  out.line(kUnitWeight({std::sqrt(adj.referenceVariance)}));
  const adjust::ChiSquareTest& t = *adj.test;
  out.line(kTest({t.lower, t.value, t.upper}) + verdict(t.passed));
}

void printPoints(Listing& out, const Session& s, const Adjustment& adj) {
  static const Template kRow("#### ##########.#### ##########.#### ####.#### ####.####");
  static const Template kEllipse("#### ####.#### ####.#### ### ## ##");
  static const Template kElevation("#### ######.#### ####.####");
  if (!adj.points.empty()) {
    out.line("");
    out.line("ADJUSTED COORDINATES");
    for (const adjust::AdjustedPoint& p : adj.points) {
      // The standard deviations come from the adjustment but the position from the store, so the
      // row shows what later work with this point will use.
      const Point at = s.points.get(p.number);
      out.line(kRow({p.number, at.north, at.east, p.sdNorth, p.sdEast}));
    }
  }
  if (!adj.elevations.empty()) {
    out.line("");
    out.line("ADJUSTED ELEVATIONS");
    for (const adjust::AdjustedElevation& e : adj.elevations)
      out.line(kElevation({e.number, toKept(e.elevation), e.sd}));
  }
  if (!adj.points.empty()) {
    out.line("");
    out.line("ERROR ELLIPSES (95%)");
    for (const adjust::AdjustedPoint& p : adj.points) {
      // Whole seconds, to suit the two-digit seconds field of the ellipse row.
      const DmsFields d = dmsFields(p.ellipse.majorAzimuth.rad, 0);
      out.line(kEllipse({p.number, p.ellipse.major, p.ellipse.minor, d.deg, d.min, d.sec}));
    }
  }
}

// The row of one observation: its kind, points, observed value, residual and standardized
// residual (left off for an observation nothing checks).
std::string residualRow(const Observation& o, const adjust::Residual& r) {
  static const Template kOnePoint("\\\\ #### ##########.#### ####.#### ####.##");
  static const Template kTwoPoints("\\\\ #### #### ##########.#### ####.#### ####.##");
  static const Template kAngle("\\\\ #### #### #### ### ## ##.# ####.# ####.##");
  static const Template kDirection("\\\\ #### #### ### ## ##.# ####.# ####.##");
  // Indexed by the numeric value of the kind, so the order here must follow the enumeration. Both
  // control kinds print as "C": a weighted control point gives two rows, north first, then east.
  const std::array<const char*, 8> kinds = {"C", "C", "E", "D", "A", "B", "DN", "L"};
  const char* kind = kinds[static_cast<std::size_t>(o.kind)];
  const std::optional<double>& z = r.standardized;
  const int a = o.points[0];
  const int b = o.points[1];
  switch (o.kind) {
    case ObservationKind::ControlNorth:
    case ObservationKind::ControlEast:
    case ObservationKind::Elevation:
      return z ? kOnePoint({kind, a, o.value, r.v, *z}) : kOnePoint({kind, a, o.value, r.v});
    case ObservationKind::Distance:
    case ObservationKind::Levelling:
      return z ? kTwoPoints({kind, a, b, o.value, r.v, *z})
               : kTwoPoints({kind, a, b, o.value, r.v});
    case ObservationKind::Angle: {
      const DmsFields d = dmsFields(o.value, 1);
      // Angular residuals are held in radians, like the observed values; they are shown in
      // seconds.
      const double v = r.v * adjust::kSecondsPerRadian;
      const int c = o.points[2];
      return z ? kAngle({kind, a, b, c, d.deg, d.min, d.sec, v, *z})
               : kAngle({kind, a, b, c, d.deg, d.min, d.sec, v});
    }
    case ObservationKind::Azimuth:
    case ObservationKind::Direction: {
      const DmsFields d = dmsFields(o.value, 1);
      const double v = r.v * adjust::kSecondsPerRadian;
      return z ? kDirection({kind, a, b, d.deg, d.min, d.sec, v, *z})
               : kDirection({kind, a, b, d.deg, d.min, d.sec, v});
    }
  }
  return {};
}

// A standardized residual beyond this, either way, marks a possible blunder.
constexpr double kBlunderLimit = 3;

void printResiduals(Listing& out, const ObservationFile& file, const Adjustment& adj) {
  out.line("");
  out.line("RESIDUALS");
  int marked = 0;
  for (std::size_t i = 0; i < file.observations.size(); ++i) {
    // Residuals are matched to observations by position alone, so `adj` must come from this same
    // `file`, with its observations in unchanged order.
    const adjust::Residual& r = adj.residuals[i];
    std::string row = residualRow(file.observations[i], r);
    // The limit is compared with the unrounded value, and a value of exactly 3 is not marked. A
    // row without a standardized residual is never marked.
    if (r.standardized && std::fabs(*r.standardized) > kBlunderLimit) {
      row += " *";
      ++marked;
    }
    out.line(row);
  }
  if (marked > 0) out.line("POSSIBLE BLUNDERS: " + std::to_string(marked));
}

void printRelativePrecision(Listing& out, const Adjustment& adj) {
  static const Template kPair("#### #### ########.### ####.#### ####.####");
  if (adj.pairs.empty()) return;
  out.line("");
  // The heading only words the limit; the figure in each row and its verdict come from the
  // adjustment, so a change of the limit has to be made in both places.
  out.line("RELATIVE PRECISION (95%), ALLOWED 0.07 + 50 PPM");
  for (const adjust::RelativePrecision& p : adj.pairs)
    out.line(kPair({p.from, p.to, p.distance, p.major, p.allowed}) + verdict(p.passed));
}

}  // namespace

void printNetworkReport(Session& s, const std::string& name, const ObservationFile& file,
                        const Network& net, const Adjustment& adj) {
  // One listing serves all sections, so the line count carries over from each to the next and the
  // pauses fall by screenful, not by section.
  Listing out(s);
  out.line("NETWORK ADJUSTMENT OF " + name);
  printCounts(out, net, adj);
  printStatistics(out, adj);
  printPoints(out, s, adj);
  printResiduals(out, file, adj);
  printRelativePrecision(out, adj);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
