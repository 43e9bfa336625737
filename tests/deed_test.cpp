// MAP, the check of a deed description: the figure its calls give (in double precision, on
// figures whose closure and area are known by hand or in closed form), the calls it refuses,
// the closure lines, and whole sessions for the refusals, the quit answer and the storing.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "session_fixture.hpp"
#include "traverse/closure.hpp"
#include "traverse/deed_geometry.hpp"

namespace korvelin {
namespace {

using testing::runSession;

Azimuth degrees(double d) { return Azimuth{Angle::fromDegrees(d).rad}; }
Angle turn(double d) { return Angle::fromDegrees(d); }

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

DeedFigure run(Point start, const std::vector<DeedCall>& calls) {
  DeedFigure f(start);
  for (const DeedCall& c : calls)
    EXPECT_TRUE(f.add(c));
  return f;
}

// ---------------------------------------------------------------------------------------------
// The figure

// A published mapcheck of four lines: precision 1:70392.06, perimeter 328.76. Worked in
// double precision: north 73.01 - 73.09 cos(2 36 16) = -0.0045015, east -92.99 + 89.67 +
// 73.09 sin(2 36 16) = +0.0012446, error 0.0046704, 328.76 / 0.0046704 = 70392.08. Area by
// coordinates of the corners (0, 0), (73.01, 0), (73.01, -92.99), (-0.0045, -89.6688):
// 6668.369, the figure run counter-clockwise.
TEST(DeedFigure, PublishedMapcheckInDoublePrecision) {
  const DeedFigure f =
      run(Point{0, 0}, {LineCall{degrees(0), 73.01}, LineCall{degrees(270), 92.99},
                        LineCall{degrees(180 - (2 + 36 / 60.0 + 16 / 3600.0)), 73.09},
                        LineCall{degrees(90), 89.67}});
  const Delta m = f.misclosure();
  EXPECT_NEAR(m.north, -0.0045015, 1E-7);
  EXPECT_NEAR(m.east, 0.0012446, 1E-7);
  EXPECT_DOUBLE_EQ(f.perimeter(), 328.76);
  const double error = std::hypot(m.north, m.east);
  EXPECT_EQ(std::lround(f.perimeter() / error), 70392);
  EXPECT_NEAR(f.area(), 6668.369, 5E-4);

  // The closure lines as the report prints them from these figures.
  testing::SessionFixture fixture;
  printMisclosure(fixture.session,
                  Misclosure{.north = m.north, .east = m.east, .length = f.perimeter()},
                  PerfectClosure::AsPrinted);
  const std::string screen = fixture.screenText();
  EXPECT_TRUE(contains(screen,
                       "ERROR OF CLOSURE=      0.005 FT.\n"
                       "ERROR BEARING=N  15 27 17 W\n"
                       "LINEAR PRECISION= 1:  70392\n"))
      << screen;
}

// A square of 100 ft sides, north from (0, 0), one side replaced by an arc, each kind of
// curve; the figure closes on its start and its area is known in closed form. With this
// system's pi: a half circle of radius 50 is 3926.991 sq ft; the segment of a quarter circle
// of radius sqrt 5000 on the chord 100 is 5000 (pi/2 - 1) / 2 = 1426.991.
struct ClosedFigure {
  const char* name;
  std::vector<DeedCall> calls;
  double area;
  Point lastCentre;  // the centre of the last curve of the figure
};

void PrintTo(const ClosedFigure& c, std::ostream* os) { *os << c.name; }

const double kHalfCircle = kPi * 2500 / 2;
const double kQuarterSegment = 5000 * (kPi / 2 - 1) / 2;
const double kQuarterRadius = std::sqrt(5000.0);

class DeedFigureClosed : public ::testing::TestWithParam<ClosedFigure> {};

TEST_P(DeedFigureClosed, ClosesOnItsStartWithTheAreaOfItsShape) {
  const ClosedFigure& c = GetParam();
  const DeedFigure f = run(Point{0, 0}, c.calls);
  EXPECT_NEAR(f.misclosure().north, 0, 1E-6);
  EXPECT_NEAR(f.misclosure().east, 0, 1E-6);
  EXPECT_NEAR(f.area(), c.area, 1E-6);
  const DeedLeg* curve = nullptr;
  for (const DeedLeg& leg : f.legs())
    if (leg.curve) curve = &leg;
  ASSERT_NE(curve, nullptr);
  EXPECT_NEAR(curve->centre.north, c.lastCentre.north, 1E-9);
  EXPECT_NEAR(curve->centre.east, c.lastCentre.east, 1E-9);
}

const LineCall kNorth{degrees(0), 100};
const LineCall kSouth{degrees(180), 100};
const LineCall kWest{degrees(270), 100};
const LineCall kEast{degrees(90), 100};

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeedFigureClosed,
    ::testing::Values(
        // The top side a half circle to the right, tangent to the west side: it bulges out,
        // and the east side runs on along the tangent at its end.
        ClosedFigure{"ArcLengthBulgingOut",
                     {kNorth, ArcLengthCurve{50, 50 * kPi, Turn::Right}, kSouth, kWest},
                     10000 + kHalfCircle,
                     {100, 50}},
        ClosedFigure{"CentralAngleBulgingOut",
                     {kNorth, CentralAngleCurve{50, turn(180), Turn::Right}, kSouth, kWest},
                     10000 + kHalfCircle,
                     {100, 50}},
        // The same run counter-clockwise: a curve to the left bulges out of it.
        ClosedFigure{"CentralAngleToTheLeftCounterClockwise",
                     {kNorth, CentralAngleCurve{50, turn(180), Turn::Left}, kSouth, kEast},
                     10000 + kHalfCircle,
                     {100, -50}},
        // The top side a quarter circle on its chord: to the right its centre (50, 50) lies
        // inside and it bulges out; to the left its centre (150, 50) lies outside.
        ClosedFigure{
            "ChordBulgingOut",
            {kNorth, ChordCurve{kQuarterRadius, degrees(90), 100, Turn::Right}, kSouth, kWest},
            10000 + kQuarterSegment,
            {50, 50}},
        // A negative radius takes the long arc on the same chord: 270 degrees about (150, 50),
        // outside the square, and the major segment 5000 (3 pi / 2 + 1) / 2 is added.
        ClosedFigure{
            "LongChordArcBulgingOut",
            {kNorth, ChordCurve{-kQuarterRadius, degrees(90), 100, Turn::Right}, kSouth, kWest},
            10000 + 5000 * (3 * kPi / 2 + 1) / 2,
            {150, 50}},
        ClosedFigure{
            "ChordBulgingIn",
            {kNorth, ChordCurve{kQuarterRadius, degrees(90), 100, Turn::Left}, kSouth, kWest},
            10000 - kQuarterSegment,
            {150, 50}},
        // A tangent curve cannot bulge into a square (it would have to start backwards), so
        // the tangent kinds bulge in on a reverse curve: quarter circles of radius 50 to the
        // right about (100, 50) and to the left about (200, 50), from (100, 0) through
        // (150, 50) to (200, 100); the first segment is added, the second, equal one taken
        // away, leaving the polygon (0, 0), (100, 0), (200, 100), (0, 100): 15000.
        ClosedFigure{"ArcLengthReverseCurve",
                     {kNorth, ArcLengthCurve{50, 25 * kPi, Turn::Right},
                      ArcLengthCurve{50, 25 * kPi, Turn::Left}, LineCall{degrees(180), 200}, kWest},
                     15000,
                     {200, 50}},
        ClosedFigure{
            "CentralAngleReverseCurve",
            {kNorth, CentralAngleCurve{50, turn(90), Turn::Right},
             CentralAngleCurve{50, turn(90), Turn::Left}, LineCall{degrees(180), 200}, kWest},
            15000,
            {200, 50}},
        // Three quarters of a circle about (100, 50) from (100, 0) to (50, 50), then back to
        // the start: the triangle (0, 0), (100, 0), (50, 50) of 2500 and the major segment
        // 2500 (3 pi / 2 + 1) / 2 beyond the chord.
        ClosedFigure{"CentralAngleOverAHalfTurn",
                     {kNorth, CentralAngleCurve{50, turn(270), Turn::Right},
                      LineCall{degrees(225), 50 * std::sqrt(2.0)}},
                     2500 + 2500 * (3 * kPi / 2 + 1) / 2,
                     {100, 50}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(DeedFigure, RefusesCallsThatDescribeNoCurveAndKeepsTheCallsBefore) {
  struct Case {
    const char* what;
    DeedCall call;
  };
  const Case cases[] = {
      {"negative line", LineCall{degrees(0), -1}},
      {"radius 0", ArcLengthCurve{0, 10, Turn::Right}},
      {"negative radius", CentralAngleCurve{-5, turn(10), Turn::Right}},
      {"arc length 0", ArcLengthCurve{50, 0, Turn::Right}},
      {"negative arc length", ArcLengthCurve{50, -10, Turn::Left}},
      {"arc of a full turn", ArcLengthCurve{50, 100 * kPi, Turn::Right}},
      {"central angle 0", CentralAngleCurve{50, turn(0), Turn::Right}},
      {"negative central angle", CentralAngleCurve{50, turn(-10), Turn::Right}},
      {"central angle 360", CentralAngleCurve{50, Angle{kTwoPi}, Turn::Right}},
      {"chord 0", ChordCurve{50, degrees(0), 0, Turn::Right}},
      {"chord radius 0", ChordCurve{0, degrees(0), 10, Turn::Right}},
      {"chord beyond the diameter", ChordCurve{50, degrees(0), 100.001, Turn::Right}},
      {"long arc's chord beyond the diameter", ChordCurve{-50, degrees(0), 100.001, Turn::Left}},
  };
  for (const Case& c : cases) {
    DeedFigure f(Point{10, 20});
    ASSERT_TRUE(f.add(kNorth));
    EXPECT_FALSE(f.add(c.call)) << c.what;
    EXPECT_EQ(f.legs().size(), 1u) << c.what;
    EXPECT_EQ(f.end().north, 110) << c.what;
  }
  // A tangent curve needs a call before it; a curve by chord does not.
  DeedFigure first(Point{0, 0});
  EXPECT_FALSE(first.add(ArcLengthCurve{50, 10, Turn::Right}));
  EXPECT_FALSE(first.add(CentralAngleCurve{50, turn(10), Turn::Right}));
  EXPECT_TRUE(first.legs().empty());
  EXPECT_TRUE(first.add(ChordCurve{50, degrees(0), 100, Turn::Right}));  // a half circle
  EXPECT_NEAR(first.legs()[0].delta.rad, kPi, 1E-10);
  EXPECT_NEAR(first.legs()[0].arcLength, 50 * kPi, 1E-9);
  // A line of length 0 turns the direction the next tangent curve starts from.
  EXPECT_TRUE(first.add(LineCall{degrees(45), 0}));
}

// A quarter circle by chord from (100, 0) to (100, 100) leaves heading S 45 E (135 degrees),
// not along its chord (east): a tangent curve of 45 degrees to the right and radius 50 sqrt 2
// after it has its centre at (50, 50), square to that tangent, and ends at (50, 50 + 50 sqrt 2)
// heading south; a line south and one west then close the figure.
TEST(DeedFigure, ATangentCurveAfterAChordCurveStartsFromTheArcsEndTangent) {
  const double r = 50 * std::sqrt(2.0);
  const DeedFigure f =
      run(Point{0, 0}, {kNorth, ChordCurve{kQuarterRadius, degrees(90), 100, Turn::Right},
                        CentralAngleCurve{r, turn(45), Turn::Right}, LineCall{degrees(180), 50},
                        LineCall{degrees(270), 50 + r}});
  ASSERT_EQ(f.legs().size(), 5u);
  // Within the rounding of the ten-digit pi.
  EXPECT_NEAR(f.legs()[1].endTangent.rad, degrees(135).rad, 1E-10);
  EXPECT_NEAR(f.legs()[2].centre.north, 50, 1E-7);
  EXPECT_NEAR(f.legs()[2].centre.east, 50, 1E-7);
  EXPECT_NEAR(f.misclosure().north, 0, 1E-7);
  EXPECT_NEAR(f.misclosure().east, 0, 1E-7);
}

TEST(DeedFigure, AFigureTooLargeForItsNumbersRaisesTheArithmeticFault) {
  DeedFigure f(Point{0, 0});
  ASSERT_TRUE(f.add(LineCall{degrees(0), 1}));
  ASSERT_TRUE(f.add(CentralAngleCurve{1E300, turn(90), Turn::Right}));
  EXPECT_THROW(f.area(), ArithmeticFault);
  ASSERT_TRUE(f.add(LineCall{degrees(0), 1E308}));
  EXPECT_THROW(f.add(LineCall{degrees(0), 1E308}), ArithmeticFault);
  EXPECT_EQ(f.legs().size(), 3u);
}

// ---------------------------------------------------------------------------------------------
// The closure lines: PERFECT CLOSURE once the error prints as 0.000 (MAP), or only when it is
// exactly 0 (TAJ).

TEST(PrintMisclosure, PerfectClosureByTheRule) {
  // MAP prints no error bearing with PERFECT CLOSURE; TAJ prints it always.
  struct Case {
    double east;
    PerfectClosure rule;
    const char* precision;
    bool bearing;
  };
  const Case cases[] = {
      {0, PerfectClosure::Exact, "LINEAR PRECISION= PERFECT CLOSURE", true},
      {0, PerfectClosure::AsPrinted, "LINEAR PRECISION= PERFECT CLOSURE", false},
      {0.0004, PerfectClosure::AsPrinted, "LINEAR PRECISION= PERFECT CLOSURE", false},
      {0.0004, PerfectClosure::Exact, "LINEAR PRECISION= 1:  25000", true},
      {0.0006, PerfectClosure::AsPrinted, "LINEAR PRECISION= 1:  16667", true},
  };
  for (const Case& c : cases) {
    testing::SessionFixture fixture;
    printMisclosure(fixture.session, Misclosure{.north = 0, .east = c.east, .length = 10}, c.rule);
    const std::string screen = fixture.screenText();
    EXPECT_TRUE(contains(screen, std::string(c.precision) + "\n")) << c.east << "\n" << screen;
    EXPECT_EQ(contains(screen, "\nERROR BEARING="), c.bearing) << c.east << "\n" << screen;
  }
}

// ---------------------------------------------------------------------------------------------
// Whole sessions

// A figure begun with a line north from the origin; each refused call is followed by a line
// south that the command takes.
const std::string kBegin = "MAP\n0,0\n1,0,0,0,0,100/\n";
const std::string kThen = "1,2,0,0,0,100\n";

TEST(Map, RefusesEachUnusableCallAndReadsItAgainWithoutTheReminder) {
  const char* refused[] = {
      "",                         // no values
      "1,0,0,0,0/",               // a line of five values
      "2,50,10/",                 // a curve by arc length of three
      "3,50,90,0,1/",             // a curve by central angle of five
      "4,50,0,0,0,0,10/",         // a curve by chord of seven
      "5,1,1,1/",                 // no such kind
      "1.5,0,0,0,0,10/",          // nor this one
      "1,0,0,0,0,-5/",            // a line of negative length
      "2,0,10,1/",                // radius 0
      "3,-50,10,0,0,1/",          // negative radius
      "2,50,0,1/",                // arc length 0
      "2,50,-10,1/",              // negative arc length
      "2,1,6.2832,1/",            // an arc of more than a full turn
      "3,50,360,0,0,1/",          // a central angle of 360 degrees
      "3,50,0,0,0,1/",            // a central angle of 0
      "3,50,C10,0,0,1/",          // a negative central angle
      "4,50,0,90,0,0,100.01,1/",  // a chord longer than the diameter
      "4,50,0,90,0,0,0,1/",       // chord 0
      "4,0,0,90,0,0,10,1/",       // radius 0
      "2,50,10,0/",               // SIDE 0
      "2,50,10,2/",               // SIDE 2
      "3,50,10,0,0,0.5/",         // SIDE 0.5
  };
  for (const char* call : refused) {
    const std::string screen = runSession(kBegin + call + "\n" + kThen);
    EXPECT_TRUE(contains(screen, std::string("?") + call + "\nINVALID DATA\n?" + kThen))
        << call << "\n"
        << screen;
    EXPECT_TRUE(contains(screen,
                         "  1  LINE  N   0   0   0 E     100.000\n"
                         "  2  LINE  S   0   0   0 W     100.000\n"
                         "ERROR OF CLOSURE="))
        << call << "\n"
        << screen;
    EXPECT_FALSE(contains(screen, "  3  ")) << call << "\n" << screen;
  }
  // A tangent curve as the first call.
  for (const char* call : {"2,50,10,1", "3,50,10,0,0,-1"}) {
    const std::string screen = runSession(std::string("MAP\n0,0\n") + call + "\n" + kThen);
    EXPECT_TRUE(contains(screen, std::string("?") + call + "\nINVALID DATA\n?" + kThen))
        << call << "\n"
        << screen;
    EXPECT_TRUE(contains(screen, "  1  LINE  S   0   0   0 W     100.000\nERROR OF CLOSURE="))
        << screen;
  }
}

// A curve's report takes two rows within the 80 columns, the chord as a line's course and the
// elements below; the long arc on a chord is typed with a negative radius.
TEST(Map, ACurvePrintsOnTwoRowsWithinTheScreen) {
  const std::string screen = runSession(
      "MAP\n0,0\n1,0,0,0,0,100/\n4,-70.7106781,2,90,0,0,100,1/\n1,2,0,0,0,100/\n"
      "1,4,90,0,0,100\n");
  EXPECT_TRUE(contains(screen,
                       "  2  CURVE S  90   0   0 E     100.000\n"
                       "           R=     70.711  DELTA=270   0   0 R  ARC=    333.216\n"
                       "  3  LINE  S   0   0   0 W     100.000\n"))
      << screen;
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.000 FT.\nLINEAR PRECISION= PERFECT"))
      << screen;
}

TEST(Map, TheQuitAnswerEndsWithoutAReportAndStoresNothing) {
  for (const char* lines : {"MAP\nQ\n", "MAP\n0,101\n1,0,0,0,0,100/\nQ\n",
                            "MAP\n0,101\n1,0,0,0,0,100/\n2,0,10,1\nQ\n"}) {
    const std::string screen = runSession(std::string(lines) + "DAB\n0,101\n");
    EXPECT_FALSE(contains(screen, "ERROR OF CLOSURE")) << screen;
    EXPECT_TRUE(contains(screen, "POINT 101 IS UNDEFINED")) << screen;
  }
}

TEST(Map, StoresFromTheFirstNewPointUpTo1200AndNothingBeyond) {
  // A line and a curve: the line's end, the curve's centre and its end, three points.
  const std::string calls = "1,0,0,0,0,100/\n3,50,180,0,0,1\n";
  const std::string fits = runSession("MAP\n0,1198\n" + calls + "DSC\n1198,1200\n");
  EXPECT_TRUE(contains(fits,
                       "PT %1198      100.000 N        0.000 E\n"
                       "PT %1199      100.000 N       50.000 E\n"
                       "PT %1200      100.000 N      100.000 E\n"))
      << fits;
  EXPECT_FALSE(contains(fits, "BEYOND 1200")) << fits;

  const std::string beyond = runSession("MAP\n0,1199\n" + calls + "DAB\n0,1199\n");
  EXPECT_TRUE(contains(beyond, "ACRES\nPOINTS NOT STORED: BEYOND 1200\n*****")) << beyond;
  EXPECT_TRUE(contains(beyond, "POINT 1199 IS UNDEFINED")) << beyond;

  const std::string none = runSession("MAP\n0,0\n" + calls + "DAB\n0,1\n");
  EXPECT_TRUE(contains(none, "POINT 1 IS UNDEFINED")) << none;
}

TEST(Map, TheFirstEntryNeedsAStartThatHoldsCoordinatesAndAPointNumber) {
  struct Case {
    const char* entry;
    const char* answer;
  };
  // The first entry is asked again with its reminder, shown on the row of the message.
  const char* invalid = "INVALID DATA START PT,FIRST NEW PT\n";
  const Case cases[] = {
      {"5,0", "POINT 5 IS UNDEFINED\n"},
      {"0", invalid},
      {"0,101,102", invalid},
      {"0,1201", invalid},
      {"0,-1", invalid},
  };
  for (const Case& c : cases) {
    const std::string screen = runSession(std::string("MAP\n") + c.entry + "\n0,0\n1,0,0,0,0,10\n");
    EXPECT_TRUE(contains(screen, std::string("?") + c.entry + "\n" + c.answer)) << screen;
    EXPECT_TRUE(contains(screen, "  1  LINE  N   0   0   0 E      10.000\n")) << screen;
  }
}

}  // namespace
}  // namespace korvelin
