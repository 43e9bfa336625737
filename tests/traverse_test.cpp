// Traverse adjustment, closure, listing and area: the work-file format, the display of the
// angular misclosure, whole sessions checked against hand computations, the refusals and the
// degenerate closures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "loop/command_loop.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"
#include "traverse/angular_error.hpp"
#include "traverse/traverse.hpp"
#include "traverse/work_files.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

constexpr double kFeet = 2E-3;  // agreement with a hand computation to a couple of thousandths

// ---------------------------------------------------------------------------------------------
// Work files

TEST(WorkFileLine, WritesEachValueInThePlainFormWithCommasAndCrLf) {
  struct Case {
    std::vector<Real> values;
    std::string line;
  };
  const Case cases[] = {
      {{1, 0, 0, 0}, " 1 , 0 , 0 , 0 \r\n"},
      {{12, 90, 0, 5.25f, 100}, " 12 , 90 , 0 , 5.25 , 100 \r\n"},
      {{11, -10, 0, 0, 100}, " 11 ,-10 , 0 , 0 , 100 \r\n"},
      {{12.4, 0.5, -0.25}, " 12.4 , .5 ,-.25 \r\n"},
      {{1.5E10, 123.4567891},
       kDoublePrecision ? " 15000000000 , 123.4567891 \r\n" : " 1.5E+10 , 123.4568 \r\n"},
      {{7}, " 7 \r\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(workFileLine(c.values), c.line);
}

TEST(WorkFileReader, TakesTheValuesInOrderAcrossLines) {
  const testing::ScratchFolder folder;
  const fs::path path = folder.path() / "WORK.TDA";
  std::ofstream(path, std::ios::binary) << " 1 , 0 ,0, 30.5 \r\n 2 ,-10\n  .5 \r\n";
  auto reader = WorkFileReader::open(path.string());
  ASSERT_TRUE(reader);
  std::vector<Real> values;
  while (auto v = reader->next())
    values.push_back(*v);
  EXPECT_EQ(values, (std::vector<Real>{1, 0, 0, 30.5, 2, -10, 0.5}));
  fs::remove(path);
  EXPECT_FALSE(WorkFileReader::open(path.string()));
}

TEST(WorkFileReader, RefusesFieldsThatAreNotOneFiniteNumber) {
  const char* beyondKept = kDoublePrecision ? "1E309" : "1E39";
  for (const char* field : {"", "  ", "X", "1 2", "1,", "12A", "inf", "nan", beyondKept}) {
    EXPECT_FALSE(parseWorkFileValue(field)) << "'" << field << "'";
  }
  EXPECT_EQ(parseWorkFileValue(" -1.5E+02 \r"), -150.0f);
}

TEST(WorkFileLine, ValuesComeBackAsFiled) {
  // Seven significant digits: a typed value with more digits comes back changed.
  EXPECT_EQ(asFiled(100), 100);
  EXPECT_EQ(asFiled(5.25f), 5.25f);
  EXPECT_EQ(asFiled(1199.49996f), 1199.5f);
}

// ---------------------------------------------------------------------------------------------
// The angular misclosure as shown

// The letters of a direction whose cosine or sine lies just inside or just outside the
// precision's tolerance below zero; in single precision the tolerance is 0 and the letters
// follow the sign exactly.
TEST(PrintedBearing, LettersStraddleTheSignTolerance) {
  const double step = kLetterSignTolerance / 50 + 1E-14;
  for (const double beyond : {-step, step}) {
    const double below = -(kLetterSignTolerance + beyond);
    const bool outside = beyond > 0;
    EXPECT_STREQ(printedBearing(Azimuth{std::acos(below)}).north, outside ? "S" : "N") << beyond;
    EXPECT_STREQ(printedBearing(Azimuth{std::asin(below)}).east, outside ? "W" : "E") << beyond;
  }
}

TEST(AngularErrorFields, ShowTheMagnitudeWithTheSignOnTheFirstFieldThatIsNotZero) {
  struct Case {
    double seconds;  // the misclosure in seconds of arc
    double deg, min, sec;
  };
  const Case cases[] = {
      {20, 0, 0, 20},      {-20, 0, 0, -20},
      {-3620, -1, 0, 20},  {3620, 1, 0, 20},
      {-300, 0, -5, 0},    {-330, 0, -5, 30},
      {59.6, 0, 1, 0},                       // rounds to a whole minute
      {-3599.7, -1, 0, 0},                   // rounds to a whole degree
      {0.4, 0, 0, 0},      {-0.4, 0, 0, 0},  // rounds to nothing: no sign
      {-1E-9, 0, 0, 0},    {-(179 * 3600 + 59 * 60 + 59.5), -180, 0, 0},
  };
  for (const Case& c : cases) {
    const AngularErrorFields f = angularErrorFields(Angle::fromDegrees(c.seconds / 3600));
    EXPECT_EQ(f.deg, c.deg) << c.seconds;
    EXPECT_EQ(f.min, c.min) << c.seconds;
    EXPECT_EQ(f.sec, c.sec) << c.seconds;
    EXPECT_FALSE(std::signbit(f.deg) && f.deg == 0) << c.seconds;
  }
}

// ---------------------------------------------------------------------------------------------
// Whole sessions

// A session run from its first prompt until the keyboard lines end, in a folder of its own so
// that the work files of one test never meet another's.
class TraverseSession : public ::testing::Test {
 protected:
  // Runs the lines; returns the screen text.
  std::string run(const std::string& lines) {
    fixture_ = std::make_unique<testing::SessionFixture>(lines);
    try {
      runCommandLoop(fixture_->session);
    } catch (const ProgramExit&) {
    }
    return fixture_->screenText();
  }

  Session& session() { return fixture_->session; }
  Point at(int p) { return session().points.get(p); }
  bool isEmpty(int p) { return session().points.isEmpty(p); }

  struct Expected {
    int point;
    double north, east;
  };
  void expectPoints(const std::vector<Expected>& expected) {
    for (const Expected& e : expected) {
      EXPECT_NEAR(at(e.point).north, e.north, kFeet) << "north of " << e.point;
      EXPECT_NEAR(at(e.point).east, e.east, kFeet) << "east of " << e.point;
    }
  }

  static std::string fileText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }

 private:
  const testing::CurrentScratchFolder folder_;
  std::unique_ptr<testing::SessionFixture> fixture_;
};

// A closed loop by deflection angles, compass rule. Worked by hand:
//   deflections sum 360°00'06"; start and closing azimuth 3°59'25" (course 16→1):
//   angular misclosure +6", correction -1" per angle; adjusted deflections 49°41'57",
//   55°28'18", 81°58'11", 51°24'09", 55°32'19", 65°55'06".
//   course  azimuth          length     latitude   departure
//     11    53 41 22.00    527.71    312.4896   425.2389
//     12   109 09 40.00    492.38   -161.6117   465.1018
//     13   191 07 51.00    454.19   -445.6462   -87.6814
//     14   242 32 00.00    486.22   -224.2605  -431.4129
//     15   298 04 19.00    445.27    209.5351  -392.8873
//     16     3 59 25.00    310.29    309.5378    21.5922
//   sum of latitudes +0.0442, departures -0.0487; error of closure 0.0658 ft, 1:41300 of
//   2716.06 ft; compass corrections per foot of course: north -0.0442/2716.06 =
//   -1.627E-5, east +0.0487/2716.06 = +1.793E-5; e.g. course 11: -0.0086, +0.0095.
TEST_F(TraverseSession, DeflectionLoopAdjustedByTheCompassRuleAgreesWithTheHandComputation) {
  const std::string screen =
      run("KWN\n1,5000,5000\nTAJ\n0,2\n1,3,59,25\n1,3,59,25\n"
          "11,49,41,58,527.71/\n12,55,28,19,492.38/\n13,81,58,12,454.19/\n"
          "14,51,24,10,486.22/\n15,55,32,20,445.27/\n16,65,55,7,310.29\nY\nY\nY\n");
  EXPECT_TRUE(contains(screen, "ANGULAR ERROR=   0   0   6\n"));
  EXPECT_TRUE(contains(screen, "CORRECTION PER ANGLE=   -1.00 SECONDS\n"));
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.066 FT.\n"));
  EXPECT_TRUE(contains(screen, "TOTAL TRAVERSE LENGTH=    2716.060 FEET\n"));
  EXPECT_TRUE(contains(screen, "TRAVERSE ADJUSTED\n"));
  expectPoints({{11, 5312.4810, 5425.2483},
                {12, 5150.8613, 5890.3590},
                {13, 4705.2077, 5802.6857},
                {14, 4480.9394, 5371.2815},
                {15, 4690.4672, 4978.4022},
                {16, 5000.0000, 5000.0000}});
  // The first adjusted deflection as filed: 49°41'57" to the hundredth of a second.
  auto filed = WorkFileReader::open("TRAV.TDA");
  ASSERT_TRUE(filed);
  std::vector<Real> values;
  for (int i = 0; i < 10; ++i)
    values.push_back(filed->next().value_or(-1));
  EXPECT_EQ(std::vector<Real>(values.begin(), values.begin() + 8),
            (std::vector<Real>{1, 3, 59, 25, 1, 11, 49, 41}));
  EXPECT_NEAR(values[8], 57, 0.01);
  EXPECT_EQ(values[9], toKept(527.71));
}

// A closed loop by angles to the right (interior angles, counter-clockwise), least squares.
// Worked by hand:
//   angles sum 720°00'04"; with 6 × 180° added, start azimuth 197°35'03" and closing azimuth
//   197°35'03", the misclosure is +4", correction -0.67" per angle.
//   course  azimuth          length     latitude   departure
//     21   131 28 23.33    414.97   -274.8218   310.9230
//     22    80 01 46.67    491.95     85.1757   484.5203
//     23    14 21 51.00    444.13    430.2458   110.1816
//     24   307 58 51.33    462.25    284.4682  -364.3527
//     25   251 01 55.67    444.30   -144.4143  -420.1750
//     26   197 35 03.00    399.31   -380.6519  -120.6341
//   misclosure north +0.0017, east +0.4631 (0.4631 ft, 1:5738). Directions held, lengths
//   corrected by v = d (l1 cos a + l2 sin a) with the normal equations
//   [sum d cos², sum d cos sin; sum d cos sin, sum d sin²] (l1, l2) = -(eN, eE), solved by
//   Cramer's rule: v = -0.0992, -0.1537, -0.0342, +0.1162, +0.1332, +0.0376 ft.
//   (The compass rule would put point 22 at 1810.353, 3795.285 instead.)
TEST_F(TraverseSession, AnglesToTheRightAdjustedByLeastSquaresAgreeWithTheHandComputation) {
  const std::string screen =
      run("KWN\n20,2000,3000\nTAJ\n1,1\n20,197,35,3\n20,197,35,3\n"
          "21,113,53,21,414.97/\n22,128,33,24,491.95/\n23,114,20,5,444.13/\n"
          "24,113,37,1,462.25/\n25,123,3,5,444.30/\n26,126,33,8,399.31\nY\nY\nY\n");
  EXPECT_TRUE(contains(screen, "ANGULAR ERROR=   0   0   4\n"));
  EXPECT_TRUE(contains(screen, "CORRECTION PER ANGLE=   -0.67 SECONDS\n"));
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.463 FT.\n"));
  expectPoints({{21, 1725.2439, 3310.8487},
                {22, 1810.3930, 3795.2176},
                {23, 2240.6057, 3905.3907},
                {24, 2525.1454, 3540.9464},
                {25, 2380.6878, 3120.6455},
                {26, 2000.0000, 3000.0000}});
}

// A connecting traverse by azimuths from control point 100 (10250, 8130) to control point 200
// (11350.20, 10190.40), least squares. Worked by hand:
//   course  azimuth          length     latitude   departure
//    101    46 03 26.00    378.21    262.4549   272.3238
//    102    66 57 31.00    449.16    175.7994   413.3271
//    103    95 45 24.00    477.66    -47.9111   475.2511
//    104    51 09 08.00    423.27    265.4976   329.6491
//    105    25 32 59.00    371.49    335.1625   160.2215
//    106    75 03 33.00    424.31    109.3962   409.9652
//   sums 1100.3995 and 2060.7377 against 1100.20 and 2060.40: misclosure north +0.1995,
//   east +0.3377 (0.3922 ft, 1:6436 of 2524.10 ft). Length corrections by the normal equations
//   as above: -0.0705, -0.0786, -0.0584, -0.0787, -0.0646, -0.0697 ft.
//   (The compass rule would put point 101 at 10512.425, 8402.273 instead.)
TEST_F(TraverseSession, AzimuthTraverseAdjustedByLeastSquaresAgreesWithTheHandComputation) {
  const std::string screen =
      run("KWN\n100,10250,8130,200,11350.20,10190.40\nTAJ\n2,1\n100,200\n"
          "101,46,3,26,378.21/\n102,66,57,31,449.16/\n103,95,45,24,477.66/\n"
          "104,51,9,8,423.27/\n105,25,32,59,371.49/\n106,75,3,33,424.31\nY\n");
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.392 FT.\n"));
  // The hand's four places fix the bearing to about half a minute (S 59 25 37 W): single
  // precision's sums of five-figure coordinates give 20 seconds, double precision's 49.
  EXPECT_TRUE(contains(screen, kDoublePrecision ? "ERROR BEARING=S  59 25 49 W\n"
                                                : "ERROR BEARING=S  59 25 20 W\n"));
  expectPoints({{101, 10512.4060, 8402.2730},
                {102, 10688.1746, 8815.5277},
                {103, 10640.2693, 9290.7207},
                {104, 10905.7175, 9620.3085},
                {105, 11240.8217, 9780.5021},
                {106, 11350.2000, 10190.4000}});
  EXPECT_FALSE(fs::exists("TRAV1.TDA"));  // the direction forms write no work file
}

// A closed loop by quadrant bearings from point 300 (7500, 2500), compass rule. Worked by hand:
//   course  bearing          azimuth          length     latitude   departure
//    301    N 27 31 10 E    27 31 10.00    407.61    361.4906   188.3360
//    302    S 81 02 55 E    98 57 05.00    457.96    -71.2569   452.3824
//    303    S 23 19 08 E   156 40 52.00    407.70   -374.3974   161.3873
//    304    S 48 15 50 W   228 15 50.00    470.95   -313.5118  -351.4317
//    305    N 74 41 38 W   285 18 22.00    430.55    113.6548  -415.2781
//    306    N  7 06 05 W   352 53 55.00    286.19    283.9946   -35.3804
//   misclosure north -0.0261, east +0.0156 (0.0304 ft, 1:81000 of 2460.96 ft); compass
//   corrections per foot +1.061E-5 north, -0.634E-5 east.
TEST_F(TraverseSession, BearingLoopAdjustedByTheCompassRuleAgreesWithTheHandComputation) {
  const std::string screen =
      run("KWN\n300,7500,2500\nTAJ\n3,2\n300,300\n"
          "301,1,27,31,10,407.61/\n302,2,81,2,55,457.96/\n303,2,23,19,8,407.70/\n"
          "304,3,48,15,50,470.95/\n305,4,74,41,38,430.55/\n306,4,7,6,5,286.19\nY\n");
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.030 FT.\n"));
  expectPoints({{301, 7861.4949, 2688.3335},
                {302, 7790.2428, 3140.7129},
                {303, 7415.8497, 3302.0977},
                {304, 7102.3429, 2950.6630},
                {305, 7216.0023, 2535.3822},
                {306, 7500.0000, 2500.0000}});
}

// ---------------------------------------------------------------------------------------------
// Limits, work-file failures and the questions

// 299 entries that all end with "/": "LIMIT EXCEEDED" before a 300th is read, the traverse
// closed with 299 courses, and TAJ run again at once for the next line (the repeat request
// still stands), without a separator line.
TEST_F(TraverseSession, TheThreeHundredthCourseIsRefusedAndTajRunsAgain) {
  struct Form {
    const char* start;  // the first entry and the reference entries
    std::string (*course)(int p);
    const char* answers;  // up to and including the closure's question
    const char* report;   // the start of the report
  };
  const Form forms[] = {
      // Deflections of 1" each: the misclosure of 299 angles is 299" = 0 4 59.
      {"0,2\n1,0,0,0\n1,0,0,0\n", [](int p) { return std::to_string(p) + ",0,0,1,1/\n"; }, "N\nN\n",
       "ANGULAR ERROR=   0   4  59\nTOTAL NUMBER OF ANGLES= 299\n"},
      {"2,2\n1,1\n", [](int p) { return std::to_string(p) + ",0,0,0,1/\n"; }, "N\n",
       "ERROR OF CLOSURE=    299.000 FT.\n"},
  };
  for (const Form& form : forms) {
    std::string lines = std::string("KWN\n1,0,0\nTAJ\n") + form.start;
    for (int p = 11; p < 11 + kMostListEntries - 1; ++p)
      lines += form.course(p);
    lines += form.answers;
    lines += "Q\n";
    const std::string screen = run(lines);
    EXPECT_TRUE(contains(screen, "?" + form.course(309) + "LIMIT EXCEEDED\n" + form.report))
        << form.start;
    EXPECT_TRUE(contains(screen, "TOTAL TRAVERSE LENGTH=     299.000 FEET\n")) << form.start;
    EXPECT_TRUE(contains(screen, "ADJUST? (Y/N)? N\n?Q\n")) << form.start;
    EXPECT_NEAR(at(309).north, 299, 1E-3) << form.start;  // 299 courses of 1 ft
  }
}

TEST_F(TraverseSession, ARawFileThatCannotBeWrittenEndsTheCommandAtOnce) {
  fs::create_directory("TRAV1.TDA");
  const std::string screen = run("KWN\n1,0,0\nTAJ\n0,2\nDSC\n\n");
  EXPECT_TRUE(contains(screen, "?0,2\nFILE TRAV1.TDA NOT FOUND\n*****"));
  EXPECT_TRUE(fs::is_directory("TRAV1.TDA"));
}

TEST_F(TraverseSession, AnAdjustedFileThatCannotBeWrittenLeavesTheStoreUnchanged) {
  fs::create_directory("TRAV.TDA");
  const std::string screen =
      run("KWN\n1,0,0\nTAJ\n0,2\n1,0,0,0\n1,0,0,0\n11,90,0,0,100/\n12,270,0,0,100\nY\n");
  EXPECT_TRUE(contains(screen, "ADJUST? (Y/N)? Y\nFILE TRAV.TDA NOT FOUND\n"));
  EXPECT_FALSE(contains(screen, "ANGLES ADJUSTED"));
  EXPECT_TRUE(isEmpty(11));
  EXPECT_TRUE(isEmpty(12));
  EXPECT_EQ(fileText("TRAV1.TDA"),
            " 1 , 0 , 0 , 0 \r\n 1 , 0 , 0 , 0 \r\n 11 , 90 , 0 , 0 , 100 \r\n"
            " 12 , 270 , 0 , 0 , 100 \r\n");
}

TEST_F(TraverseSession, QuitAnswersKeepTheLinesFiledSoFarAndTheStore) {
  run("KWN\n1,0,0\nTAJ\n0,2\nQ\n");
  EXPECT_TRUE(fs::exists("TRAV1.TDA"));
  EXPECT_EQ(fileText("TRAV1.TDA"), "");
  run("KWN\n1,0,0\nTAJ\n0,2\n1,0,0,0\n1,0,0,0\n11,90,0,0,100/\nQ\n");
  EXPECT_EQ(fileText("TRAV1.TDA"),
            " 1 , 0 , 0 , 0 \r\n 1 , 0 , 0 , 0 \r\n 11 , 90 , 0 , 0 , 100 \r\n");
  EXPECT_FALSE(fs::exists("TRAV.TDA"));
  EXPECT_TRUE(isEmpty(11));
}

TEST_F(TraverseSession, DeclinedToGoOnAfterTheAngleAdjustmentTheStoreIsUnchanged) {
  const std::string screen =
      run("KWN\n1,0,0\nTAJ\n0,2\n1,0,0,0\n1,0,0,0\n11,180,0,10,100/\n12,180,0,0,100\nY\nN\n");
  EXPECT_TRUE(
      contains(screen, "ANGLES ADJUSTED & FILED IN FILE TRAV.TDA\nO.K. TO GO ON? (Y/N)? N\n"));
  EXPECT_FALSE(contains(screen, "ERROR OF CLOSURE"));
  EXPECT_TRUE(isEmpty(11));
  EXPECT_TRUE(fs::exists("TRAV.TDA"));
  // 10" spread over two angles: 180 0 5 and 179 59 55.
  auto filed = WorkFileReader::open("TRAV.TDA");
  ASSERT_TRUE(filed);
  std::vector<Real> v;
  while (auto value = filed->next())
    v.push_back(*value);
  ASSERT_EQ(v.size(), 15u);
  EXPECT_EQ(v[6], 180);
  EXPECT_EQ(v[7], 0);
  EXPECT_NEAR(v[8], 5, 0.05);
  EXPECT_EQ(v[11], 179);
  EXPECT_EQ(v[12], 59);
  EXPECT_NEAR(v[13], 55, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Closures that divide by zero in the plain formulas

TEST_F(TraverseSession, APerfectClosureSaysSoAndChangesNothing) {
  // Two courses due north close exactly on point 2.
  const std::string screen =
      run("KWN\n1,0,0,2,100,0\nTAJ\n2,1\n1,2\n11,0,0,0,40/\n12,0,0,0,60\nY\n");
  EXPECT_TRUE(contains(screen, "ERROR OF CLOSURE=      0.000 FT.\n"));
  EXPECT_TRUE(contains(screen, "LINEAR PRECISION= PERFECT CLOSURE\n"));
  EXPECT_TRUE(contains(screen, "TRAVERSE ADJUSTED\n"));
  EXPECT_EQ(at(11).north, 40);
  EXPECT_EQ(at(12).north, 100);
  EXPECT_EQ(at(12).east, 0);
}

TEST_F(TraverseSession, LeastSquaresOnParallelCoursesFallsBackToTheCompassRule) {
  // All courses due north, the closing point 0.1 north and 0.05 east of their end: the
  // lengths alone cannot take up the east error. Compass rule: half of each error per course.
  const std::string screen =
      run("KWN\n1,0,0,2,100.1,0.05\nTAJ\n2,1\n1,2\n11,0,0,0,50/\n12,0,0,0,50\nY\n");
  EXPECT_TRUE(contains(screen,
                       "ADJUST? (Y/N)? Y\nLEAST SQUARES UNDETERMINED: COMPASS RULE USED\n"
                       "TRAVERSE ADJUSTED\n"));
  expectPoints({{11, 50.05, 0.025}, {12, 100.1, 0.05}});
}

TEST_F(TraverseSession, ACourseOfLengthZeroTakesNoShareOfTheLeastSquaresCorrection) {
  // The last course, of length 0, only carries the closing direction. Held directions: the
  // north course grows to 100.2, the east course shrinks to 99.9; point 13 stays on 12.
  const std::string screen = run(
      "KWN\n1,0,0,2,100.2,99.9\nTAJ\n2,1\n1,2\n11,0,0,0,100/\n12,90,0,0,100/\n13,45,0,0,0\nY\n");
  EXPECT_TRUE(contains(screen, "TRAVERSE ADJUSTED\n"));
  EXPECT_FALSE(contains(screen, "NO SOLUTION"));
  expectPoints({{11, 100.2, 0}, {12, 100.2, 99.9}, {13, 100.2, 99.9}});
}

TEST_F(TraverseSession, ATraverseWithoutLengthIsNotAdjusted) {
  // PAJ with only the start and closing points: no course to spread the misclosure over.
  std::string screen = run("KWN\n1,0,0,2,5,5\nPAJ\n2\n1,2\n");
  EXPECT_TRUE(contains(screen, "?1,2\nTOTAL TRAVERSE LENGTH 0: NOT ADJUSTED\n"));
  EXPECT_FALSE(contains(screen, "TRAVERSE ADJUSTED"));
  EXPECT_EQ(at(2).north, 5);
  // Start and closing point the same: nothing to adjust.
  screen = run("KWN\n1,0,0\nPAJ\n1\n1\n");
  EXPECT_TRUE(contains(screen, "?1\nTRAVERSE ADJUSTED\n"));
}

TEST_F(TraverseSession, AnOverflowingAdjustmentChangesNothing) {
  // Coordinates near the end of the kept precision: the misclosure overflows, the correction
  // is not a number, and PAJ, which had already turned point 11 into a latitude, is undone.
  const std::string big = kDoublePrecision ? "1.7E308" : "3E38";
  const std::string screen = run("KWN\n1,0,0,11," + big + ",0,2,-" + big + ",0\nPAJ\n2\n1,11,2\n");
  EXPECT_TRUE(contains(screen, "?1,11,2\nNO SOLUTION\n"));
  EXPECT_FALSE(contains(screen, "TRAVERSE ADJUSTED"));
  EXPECT_EQ(at(11).north, static_cast<double>(static_cast<Real>(std::stod(big))));
  EXPECT_EQ(at(11).east, 0);
}

// ---------------------------------------------------------------------------------------------
// PAJ

TEST_F(TraverseSession, PajRefusesTraversePointsThatWouldOverwriteOneAnother) {
  const std::string screen =
      run("KWN\n1,0,0,2,100,0,11,50,1,12,101,0\nPAJ\n1\n1,11,1,12,2\n1,11,11,12,2\n1,11,2,12,2\n"
          "1,11,13,12,2\n1,11,1201,2\n\n1,11,12,2\nDSC\n1,2\n");
  EXPECT_TRUE(contains(screen,
                       "?1,11,1,12,2\nINVALID DATA\n?1,11,11,12,2\nINVALID DATA\n"
                       "?1,11,2,12,2\nINVALID DATA\n?1,11,13,12,2\nPOINT 13 IS UNDEFINED\n\n"
                       "?1,11,1201,2\nINVALID DATA\n?\nINVALID DATA\n?1,11,12,2\n"
                       "TRAVERSE ADJUSTED\n"));
  // The start and closing points keep their coordinates.
  expectPoints({{1, 0, 0}, {2, 100, 0}});
  // Least squares by hand: courses (50, 1) and (51, -1), misclosure 1 ft north; normal
  // equations 100.980 l1 - 0.0000115 l2 = -1, -0.0000115 l1 + 0.0396 l2 = 0, so l1 = -0.00990:
  // the courses shrink by 0.4951 and 0.5050 ft along their own directions.
  expectPoints({{11, 49.5050, 0.9901}, {12, 100, 0}});
}

TEST_F(TraverseSession, PajTakesTwoHundredValues) {
  // 198 traverse points on a line from 1 to 2, every 10 ft, the last one 1 ft beyond 2.
  std::string lines = "KWN\n1,0,0,2,1980,0\n";
  for (int k = 1; k <= 198; ++k) {
    lines +=
        "KWN\n" + std::to_string(10 + k) + "," + std::to_string(k == 198 ? 1981 : 10 * k) + ",0\n";
  }
  lines += "PAJ\n2\n1,";
  for (int k = 1; k <= 198; ++k)
    lines += std::to_string(10 + k) + ",";
  lines += "2\n";
  const std::string screen = run(lines);
  EXPECT_TRUE(contains(screen, "TRAVERSE ADJUSTED\n"));
  // Compass rule: 1 ft spread over 1981 ft, 10 ft of it per course.
  expectPoints({{11, 10 - 10.0 / 1981, 0}, {208, 1980, 0}});
}

// ---------------------------------------------------------------------------------------------
// ARE

// The square 1 (0, 0), 2 (100, 0), 3 (100, 100), 4 (0, 100) with its centre 7 (50, 50), and
// the same square about the origin, 31 (-50, -50) to 34 (-50, 50). Each quarter arc about the
// centre adds its segment: sector 5000 x (pi/2) / 2 = 3926.991 less triangle 2500 = 1426.991.
TEST_F(TraverseSession, AreasWithArcsAgreeWithTheHandComputation) {
  struct Case {
    const char* boundary;
    double area;
  };
  const Case cases[] = {
      {"1,2,3", 5000},
      {"1,-7,2,3,-7,4,1", 10000 + 2 * 1426.991},  // two arcs, the first from the first point
      {"3,-7,4,1,2,3", 10000 + 1426.991},         // the boundary starts at an arc's PC
      {"4,3,2,1,-7,4", 10000 + 1426.991},         // the other sense, the last course an arc
      {"31,32,33,0,34,31", 10000 + 1426.991},     // an arc about point 0 (the origin)
  };
  for (const Case& c : cases) {
    const std::string screen =
        run(std::string("KWN\n1,0,0,2,100,0,3,100,100,4,0,100,7,50,50\n"
                        "KWN\n31,-50,-50,32,50,-50,33,50,50,34,-50,50\nARE\n") +
            c.boundary + "\n");
    const size_t line = screen.find("AREA       =");
    ASSERT_NE(line, std::string::npos) << c.boundary;
    EXPECT_NEAR(std::stod(screen.substr(line + 12, 15)), c.area, kFeet) << c.boundary;
  }
}

}  // namespace
}  // namespace korvelin
