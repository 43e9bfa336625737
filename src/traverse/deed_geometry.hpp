#pragma once

// The figure of a deed description: its calls, lines and circular curves, run one after
// another from the point of beginning, and what they give: where each call ends, how far the
// last one ends from the point of beginning, the perimeter and the area. Pure geometry in
// double precision on the values as given.

#include <variant>
#include <vector>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The way a curve turns: to the right (clockwise) or to the left.
enum class Turn { Right, Left };

// A straight course.
struct LineCall {
  Azimuth direction;
  double length = 0;
};

// A curve tangent to the direction the figure arrives with, by its arc length.
struct ArcLengthCurve {
  double radius = 0;
  double arcLength = 0;
  Turn turn = Turn::Right;
};

// A curve tangent to the direction the figure arrives with, by its central angle.
struct CentralAngleCurve {
  double radius = 0;
  Angle delta;
  Turn turn = Turn::Right;
};

// A curve by its chord, tangent to what comes before it or not: with a positive radius the arc
// of at most 180 degrees on the chord, with a negative one (its length the radius) the arc of
// more than 180 degrees.
struct ChordCurve {
  double radius = 0;
  Azimuth chordDirection;
  double chord = 0;
  Turn turn = Turn::Right;
};

using DeedCall = std::variant<LineCall, ArcLengthCurve, CentralAngleCurve, ChordCurve>;

// One call as run. For a line, `direction` and `length` are the line's and `arcLength` is its
// length too; for a curve they are the chord's.
struct DeedLeg {
  bool curve = false;
  Azimuth direction;
  double length = 0;
  double radius = 0;
  Angle delta;
  Turn turn = Turn::Right;
  double arcLength = 0;
  Point centre;
  Point end;
  Azimuth endTangent;  // the direction the figure leaves the call with
};

class DeedFigure {
 public:
  explicit DeedFigure(Point start) : start_(start) {}

  // Runs `call` from where the figure stands. False, with the figure unchanged, when the call
  // cannot be run: a negative line length; a radius (a chord's: of 0), arc length or chord of
  // 0 or less; a chord longer than the diameter; a central angle of 0 or less, or of a full turn or
  // more; a tangent curve with no call before it. A result that is not a finite number raises
  // ArithmeticFault.
  bool add(const DeedCall& call);

  Point start() const { return start_; }
  Point end() const { return legs_.empty() ? start_ : legs_.back().end; }
  const std::vector<DeedLeg>& legs() const { return legs_; }

  // From the point of beginning to where the calls end.
  Delta misclosure() const { return end() - start_; }
  // The lines' lengths and the curves' arc lengths.
  double perimeter() const;
  // The polygon through the point of beginning and the end of every call, closed back to the
  // point of beginning, with each curve's segment between chord and arc added where the arc
  // bulges out of the figure and taken away where it bulges in.
  double area() const;

 private:
  DeedLeg line(const LineCall& c) const;
  DeedLeg tangentCurve(double radius, Angle delta, Turn turn) const;
  DeedLeg chordCurve(const ChordCurve& c) const;

  Point start_;
  std::vector<DeedLeg> legs_;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
