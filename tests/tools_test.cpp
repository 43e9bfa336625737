// The register calculator, the help viewer and the screen plot.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/angles.hpp"
#include "loop/command_loop.hpp"
#include "loop/plot_figure.hpp"
#include "loop/program.hpp"
#include "loop/session.hpp"
#include "platform/canvas.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "platform/shipped_files.hpp"
#include "platform/terminal_picture.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"
#include "tools/calculator.hpp"
#include "tools/commands.hpp"
#include "tools/help_viewer.hpp"
#include "tools/plot.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using testing::SessionFixture;

// ---------------------------------------------------------------------------------------
// Calculator

TEST(CalculatorSplit, OperatorsAndOperandTextsFromTheLeft) {
  struct Case {
    const char* line;
    int count;
    const char* operators;  // operator slots 1 and 2
    std::vector<std::string> operands;
  };
  const Case cases[] = {
      {"D3=D1+D2", 3, "=+", {"D3", "D1", "D2"}}, {"D3=", 1, "=", {"D3", "", ""}},
      {"D5=-3", 3, "=-", {"D5", "", "3"}},       {"D5=1E-3", 3, "=-", {"D5", "1E", "3"}},
      {"=5+3", 3, "=+", {"", "5", "3"}},         {"A1=90", 2, "=", {"A1", "90", ""}},
      {"D5=D1=", 2, "==", {"D5", "D1", ""}},     {"=", 1, "=", {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto split = splitCalculatorLine(c.line);
    ASSERT_TRUE(split.has_value());
    EXPECT_EQ(split->count, c.count);
    EXPECT_EQ(std::string(split->operators.begin(),
                          std::find(split->operators.begin(), split->operators.end(), '\0')),
              c.operators);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(split->operands[i], c.operands[i]) << "operand " << i;
  }
  for (const char* refused : {"D5=2*-3", "5+3=", "D5", "+", "", "D3=D1+D2=", "-D5=3"}) {
    EXPECT_FALSE(splitCalculatorLine(refused).has_value()) << refused;
  }
}

class CalculatorEvaluation : public ::testing::Test {
 protected:
  CalculatorEvaluation() {
    registers.setDistance(1, 100);
    registers.setDistance(2, 50.5f);
    registers.setDistance(3, 150.5f);
    registers.setDistance(7, -8);
    registers.setDistance(9, -1);
    registers.setAngle(1, 90);
    registers.setAngle(5, 0.1);
  }
  Registers registers;
};

TEST_F(CalculatorEvaluation, AcceptedLinesComputeInTheKeptPrecision) {
  using T = CalculatorTarget;
  struct Case {
    const char* line;
    CalculatorTarget target;
    int reg;
    Real result;
    bool show;
  };
  const Case cases[] = {
      {"D3=D1+D2", T::Distance, 3, 150.5f, false},
      {"D3=", T::Distance, 3, 150.5f, true},
      {"A1=90", T::Angle, 1, 90, false},
      {"A2=A1/4", T::Angle, 2, 22.5f, false},
      {"D5=-3", T::Distance, 5, -3, false},
      {"D5=1E-3", T::Distance, 5, -2, false},  // "-" splits 1E and 3
      {"=5+3", T::None, 0, 8, false},
      {"5=", T::None, 0, 5, true},
      {"=", T::None, 0, 0, true},
      {"A99=1", T::Angle, 99, 1, false},
      {" D 3 = D 1 + D 2 ", T::Distance, 3, 150.5f, false},
      {"D5=D1*D2", T::Distance, 5, 5050, false},
      {"D5=D1-D2", T::Distance, 5, 49.5f, false},
      {"D5=2^10", T::Distance, 5, 1024, false},
      // 16777217 has no float; the angle is taken in the kept precision.
      {"D5=16777216+1", T::Distance, 5, kDoublePrecision ? 16777217 : 16777216, false},
      {"A2=A5*1", T::Angle, 2, static_cast<Real>(0.1), false},
      {"D5=D1=", T::Distance, 5, 100, false},      // two operands: the second
      {"D3=D1=7", T::Distance, 3, 150.5f, false},  // second operator "=": the target
      {"D5=D1.4", T::Distance, 5, 100, false},     // register number rounded
      {"d5=3", T::None, 0, 3, false},              // lower case is no register
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const auto outcome = evaluateCalculatorLine(c.line, registers);
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(outcome->target, c.target);
    if (c.target != T::None) {
      EXPECT_EQ(outcome->targetRegister, c.reg);
    }
    EXPECT_EQ(outcome->result, c.result);
    EXPECT_EQ(outcome->show, c.show);
  }
}

// A value just inside the kept precision's range, and beyond it typed and as a product.
constexpr const char* kWithinKept = kDoublePrecision ? "D5=1E308" : "D5=1E38";
constexpr const char* kBeyondKept = kDoublePrecision ? "D5=1E309" : "D5=1E39";
constexpr const char* kBeyondKeptProduct = kDoublePrecision ? "D5=1E308*10" : "D5=1E38*10";

TEST_F(CalculatorEvaluation, RefusedLines) {
  EXPECT_TRUE(evaluateCalculatorLine(kWithinKept, registers).has_value());
  const char* refused[] = {
      "",          "   ",      " END",  // empty, blanks only, not the end word
      "D5=2*-3",   "5+3=",     "D5",    // badly formed
      "D0=1",      "D100=1",   "D5=D0+1",
      "D5=1+A100", "D5=D.6",   "D=3",  // register numbers
      "D5=5/0",    "D5=D8/D8", kBeyondKeptProduct,
      kBeyondKept,              // division by zero, overflow
      "D5=D7^.5",  "D5=D8^D9",  // powers outside their domain
  };
  for (const char* line : refused) {
    EXPECT_FALSE(evaluateCalculatorLine(line, registers).has_value()) << '"' << line << '"';
  }
}

TEST(CalculatorCommand, StoresShowsAndLeaves) {
  SessionFixture f("D1=100\nD2=D1/8\nA1=\nD2=7/0\nRETURN\nNOT READ\n");
  f.session.registers.setAngle(1, 0.1);
  handleRth(f.session);
  EXPECT_EQ(f.session.registers.distance(1), 100);
  EXPECT_EQ(f.session.registers.distance(2), 12.5f);  // unchanged by the refused line
  // Showing an angle register stores it back in the kept precision.
  EXPECT_EQ(f.session.registers.angle(1), static_cast<double>(static_cast<Real>(0.1)));
  EXPECT_EQ(f.session.registers.angle(1) == 0.1, kDoublePrecision);
  const std::string screen = f.screenText();
  EXPECT_NE(screen.find("?A1= .1\n"), std::string::npos) << screen;
  EXPECT_NE(screen.find("INVALID DATA REFER TO DOCUMENTATION FOR INPUT"), std::string::npos);
  EXPECT_EQ(screen.find("NOT READ"), std::string::npos);
}

TEST(CalculatorCommand, EachEndWordLeaves) {
  for (const char* word : {"END", "RETURN", "Q"}) {
    SessionFixture f(std::string("D1=4\n") + word + "\nD1=5\n");
    handleRth(f.session);
    EXPECT_EQ(f.session.registers.distance(1), 4) << word;
  }
}

// ---------------------------------------------------------------------------------------
// Help viewer

TEST(HelpViewer, MissingFileIsReportedAndTheScreenKept) {
  testing::CurrentScratchFolder empty;
  SessionFixture f("x\n");
  f.console.printLine("BEFORE HELP");
  showHelpFile(f.session, {empty.path()});
  EXPECT_EQ(f.screenText().substr(0, 41), "BEFORE HELP\nFILE KORVELIN.HLP NOT FOUND\n\n");
  EXPECT_EQ(f.in.tellg(), 0) << "no key is waited for";
}

TEST(HelpViewer, FoldersAreSearchedFromTheCurrentOneToTheInstalledOne) {
  const auto folders = shippedFileFolders("/opt/k/share/korvelin");
  const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
  const std::vector<fs::path> expected{".", programFolder,
                                       programFolder.parent_path() / "share" / "korvelin",
                                       "/opt/k/share/korvelin"};
  EXPECT_EQ(folders, expected);
}

TEST(HelpViewer, CurrentFolderComesFirst) {
  testing::CurrentScratchFolder current;
  const fs::path other = current.path() / "beside";
  fs::create_directories(other);
  std::ofstream(other / "KORVELIN.HLP") << "FROM BESIDE\r\n";
  std::ofstream("KORVELIN.HLP") << "FROM HERE\r\n";
  SessionFixture f("x\n");
  showHelpFile(f.session, {".", other});
  EXPECT_NE(f.out.str().find("         FROM HERE\n"), std::string::npos) << f.out.str();
  EXPECT_EQ(f.out.str().find("BESIDE"), std::string::npos);
}

TEST(HelpViewer, ShippedFileIsFoundBesideTheProgram) {
  std::ifstream shipped(fs::path(KORVELIN_DATA_DIR) / "KORVELIN.HLP", std::ios::binary);
  ASSERT_TRUE(shipped);
  std::string firstPage;
  std::string line;
  for (int i = 0; i < 23 && std::getline(shipped, line); ++i) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(0, 45);
    while (!line.empty() && line.back() == ' ')
      line.pop_back();
    firstPage += (line.empty() ? "" : "         " + line) + "\n";
  }
  testing::CurrentScratchFolder empty;  // no help file in the current folder
  SessionFixture f("x\n");
  showHelpFile(f.session, shippedFileFolders(empty.path()));
  EXPECT_EQ(f.out.str().substr(0, firstPage.size()), firstPage);
}

// ---------------------------------------------------------------------------------------
// Plot list

std::vector<int> plotList(const Session& s) {
  return {s.plot.entries.begin() + 1, s.plot.entries.begin() + 1 + s.loop.pendingPlotCount};
}

TEST(PlotCommand, EntriesAppendWithASeparatorEach) {
  SessionFixture f("1,2.5,-3.5,4\n");
  handlePlot(f.session);
  EXPECT_EQ(plotList(f.session), (std::vector<int>{0, 1, 3, -4, 4}));  // halves away from 0
  EXPECT_EQ(f.session.loop.lastPlotCount, 0);
}

TEST(PlotCommand, RepeatChainCollectsOneDrawing) {
  testing::CurrentScratchFolder work;
  SessionFixture f("PLOT\n1,2/\n3,1\n");
  f.session.points.set(1, Point{0, 0});
  f.session.points.set(2, Point{100, 100});
  f.session.points.set(3, Point{100, 0});
  runCommandPass(f.session);
  runCommandPass(f.session);  // the repeat
  EXPECT_EQ(plotList(f.session), (std::vector<int>{0, 1, 2, 0, 3, 1}));
  EXPECT_FALSE(fs::exists("PLOT.PNG"));
  EXPECT_THROW(runCommandPass(f.session), ProgramExit);  // draws, then finds no mnemonic
  EXPECT_TRUE(fs::exists("PLOT.PNG"));
  EXPECT_EQ(f.session.loop.lastPlotCount, 6);
  EXPECT_EQ(f.session.loop.pendingPlotCount, 0);
}

TEST(PlotCommand, ListLimit) {
  std::string values = "1";
  for (int i = 2; i <= 299; ++i)
    values += ",1";
  {
    SessionFixture f(values + "\n");
    handlePlot(f.session);
    EXPECT_EQ(f.session.loop.pendingPlotCount, 300) << "299 values and their separator fit";
  }
  {
    SessionFixture f(values + ",1\n");
    handlePlot(f.session);
    EXPECT_EQ(f.session.loop.pendingPlotCount, 0);
    EXPECT_NE(f.screenText().find("LIMIT EXCEEDED"), std::string::npos);
  }
  {
    // A chain that is already collecting keeps what it has.
    SessionFixture f("1,2\n" + values + "\n");
    handlePlot(f.session);
    handlePlot(f.session);
    EXPECT_EQ(plotList(f.session), (std::vector<int>{0, 1, 2}));
  }
}

TEST(PlotCommand, RefusedEntriesAskAgain) {
  for (const char* line : {"-1,2", "1,-2", "-0.3", "1,-2,-3,4", "1,1201", "1,-1201,2", "1,1E30"}) {
    SessionFixture f(std::string(line) + "\n5,6\n");
    f.session.loop.inputSource = InputSource::FILE;  // the refusal returns to the keyboard
    handlePlot(f.session);
    EXPECT_EQ(plotList(f.session), (std::vector<int>{0, 5, 6})) << line;
    EXPECT_EQ(f.session.loop.inputSource, InputSource::KB) << line;
    EXPECT_NE(f.screenText().find("INVALID DATA"), std::string::npos) << line;
  }
}

TEST(PlotCommand, EmptyEntryRedrawsTheLastPlotAndQuitAddsNothing) {
  SessionFixture f("\n\nQ\n");
  f.session.loop.lastPlotCount = 4;
  handlePlot(f.session);
  EXPECT_EQ(f.session.loop.pendingPlotCount, 4) << "the last plot is pending again";
  handlePlot(f.session);  // with a plot pending, an empty entry adds its separator only
  EXPECT_EQ(f.session.loop.pendingPlotCount, 5);
  EXPECT_EQ(f.session.plot.entries[5], 0);
  handlePlot(f.session);
  EXPECT_EQ(f.session.loop.pendingPlotCount, 5);
}

// An arc whose two points lie at different distances from its centre is asked about as ARE
// asks: N ends PLOT with its list as it was (a chain too), any other answer keeps the entry
// and the arc is drawn with the mean radius. Radii within 0.01 ask nothing.
TEST(PlotCommand, AnArcWithTwoRadiiIsAskedAbout) {
  struct Case {
    const char* typed;
    Point third;
    std::vector<int> list;
    bool asked;
  };
  const std::vector<Case> cases = {
      {"2,-1,3\nN\n", {0, 110}, {}, true},
      {"2,-1,3\nY\n", {0, 110}, {0, 2, -1, 3}, true},
      {"2,-1,3\n\n", {0, 110}, {0, 2, -1, 3}, true},
      {"2,-1,3\n", {0, 100.0099}, {0, 2, -1, 3}, false},
      {"2,-1,5\n", {0, 110}, {0, 2, -1, 5}, false},  // point 5 is empty: nothing to compare
  };
  for (const Case& c : cases) {
    SessionFixture f(c.typed);
    f.session.points.set(1, Point{0, 0});
    f.session.points.set(2, Point{100, 0});
    f.session.points.set(3, c.third);
    handlePlot(f.session);
    EXPECT_EQ(plotList(f.session), c.list) << c.typed;
    const std::string screen = f.screenText();
    EXPECT_EQ(screen.find("O.K. TO GO ON (Y/N)?") != std::string::npos, c.asked) << screen;
    if (c.asked) {
      EXPECT_NE(screen.find("RADIUS DISCREPANCY    100.000    110.000 AT PT.   1."),
                std::string::npos)
          << screen;
    }
  }
  // In a chain, N ends the chain: the links before stay and are drawn, no link follows.
  testing::CurrentScratchFolder work;
  SessionFixture chain("PLOT\n1,2/\n2,-1,3/\nN\n");
  chain.session.points.set(1, Point{0, 0});
  chain.session.points.set(2, Point{100, 0});
  chain.session.points.set(3, Point{0, 110});
  runCommandPass(chain.session);
  runCommandPass(chain.session);
  EXPECT_EQ(plotList(chain.session), (std::vector<int>{0, 1, 2}));
  EXPECT_NE(chain.session.loop.repeatRequest, kRepeatRequested);
  // The arc kept is drawn with the mean radius, on the screen as in the drawing.
  EXPECT_EQ(plotArcRadius(Point{0, 0}, Point{100, 0}, Point{0, 110}), 105);
  EXPECT_EQ(plotArcRadius(Point{0, 0}, Point{100, 0}, Point{0, 100.0099}), 100);
}

// ---------------------------------------------------------------------------------------
// Plot drawing

class PlotDrawing : public ::testing::Test {
 protected:
  PlotDrawing() {
    points.set(1, Point{0, 0});
    points.set(2, Point{100, 100});
    points.set(3, Point{100, 0});
  }
  void draw(std::vector<int> entries) {
    PlotList list;
    for (size_t i = 0; i < entries.size(); ++i)
      list.entries[i + 1] = entries[i];
    renderPlot(points, list, static_cast<int>(entries.size()), drawn);
  }
  static void expectSame(const Canvas& expected, const Canvas& actual) {
    int differences = 0;
    for (int y = 0; y < Canvas::kHeight; ++y) {
      for (int x = 0; x < Canvas::kWidth; ++x) {
        if (expected.pixel(x, y) != actual.pixel(x, y) && ++differences <= 5) {
          ADD_FAILURE() << "pixel (" << x << "," << y << ") should be "
                        << (expected.pixel(x, y) ? "set" : "clear");
        }
      }
    }
    EXPECT_EQ(differences, 0);
  }
  PointStore points;
  Canvas drawn;
  Canvas expected;
};

// The extent guard takes 2E-9 of a pixel per foot from the scale: single precision rounds
// that away, double precision keeps it, and the figure's bottom row and an arc's radius of
// 398 pixels then lie a pixel inside.
constexpr int kBottom = kDoublePrecision ? 198 : 199;
constexpr int kQuarterRadius = kDoublePrecision ? 397 : 398;

TEST_F(PlotDrawing, LineFillsTheScreenCorners) {
  draw({0, 1, 2});
  // W = H = 100: sy = 1.99, sx = 3.98; point 1 at (120, 199), point 2 at (518, 0).
  expected.setPixel(120, kBottom);
  expected.lineTo(518, 0);
  expectSame(expected, drawn);
}

TEST_F(PlotDrawing, QuarterArcFromPointTwoUpToPointThree) {
  points.set(2, Point{0, 100});
  draw({0, 3, -1, 2});
  expected.setPixel(120, 0);
  expected.arc(120, kBottom, kQuarterRadius, static_cast<float>(1E-6), static_cast<float>(kPi / 2),
               0.5);
  expected.setPixel(518, kBottom);
  expectSame(expected, drawn);
}

TEST_F(PlotDrawing, ArcRunsTheShortWayWhicheverPointComesFirst) {
  // From point 3 (up) around point 1 to point 2 (east): the same quarter, drawn the other way.
  points.set(2, Point{0, 100});
  draw({0, 2, -1, 3});
  expected.setPixel(518, kBottom);
  expected.arc(120, kBottom, kQuarterRadius, static_cast<float>(1E-6), static_cast<float>(kPi / 2),
               0.5);
  expected.setPixel(120, 0);
  expectSame(expected, drawn);
}

TEST_F(PlotDrawing, ArcThroughDueEastWrapsThroughZero) {
  // Centre 1 in the middle; P a little north of east, Q a little south: the short way
  // crosses the angle 0.
  points.set(2, Point{10, 100});
  points.set(3, Point{-10, 100});
  points.set(4, Point{0, -100});  // widens the figure so that the centre sits mid-screen
  draw({0, 4, 0, 2, -1, 3});
  // W = 200, H = 20: sy = 319.5 / 200 = 1.5975 and sx = 3.195, both a hair low in single
  // precision, so that east 100 lands at 638.99999; r = 3.195 * sqrt(10100) = 321.09.
  const double a = std::atan(10.0 / 100);  // the screen angle of point 2 from point 1
  expected.setPixel(0, 99);
  expected.setPixel(638, 83);
  expected.arc(319, 99, 321, static_cast<float>(kTwoPi - a + 1E-6), static_cast<float>(a), 0.5);
  expected.setPixel(638, 115);
  expectSame(expected, drawn);
  int atRightEdge = 0;  // the arc leaves the screen at its right edge and comes back
  for (int y = 84; y <= 114; ++y)
    atRightEdge += drawn.pixel(639, y) ? 1 : 0;
  EXPECT_GT(atRightEdge, 0);
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 1; x < 300; ++x)
      ASSERT_FALSE(drawn.pixel(x, y)) << "the long way round";
  }
}

TEST_F(PlotDrawing, SeparatorStartsANewRunAndACentreAfterItIsAPoint) {
  draw({0, 1, 2, 0, 3, 0, -3, 1});
  expected.setPixel(120, kBottom);
  expected.lineTo(518, 0);
  expected.setPixel(120, 0);
  expected.setPixel(120, 0);
  expected.lineTo(120, kBottom);
  expectSame(expected, drawn);
}

TEST_F(PlotDrawing, PointsAtOnePlaceLandMidScreen) {
  points.set(4, Point{55, 55});
  draw({0, 4, 4});
  expected.setPixel(319, 99);
  expectSame(expected, drawn);
}

TEST_F(PlotDrawing, UndefinedPointPushesTheOthersIntoACorner) {
  draw({0, 1, 2, 9});  // point 9 holds no coordinates
  // The extent runs from -1E30 to 100 both ways, so the height sets the scale: points 1 and 2
  // both land at (518, 0), point 9 at (120, 199).
  expected.setPixel(518, 0);
  expected.lineTo(518, 0);
  expected.lineTo(120, 199);
  expectSame(expected, drawn);
}

// ---------------------------------------------------------------------------------------
// The plot from the prompt to PLOT.PNG, and on a terminal

// Reads a 640 x 400 black-on-white PNG into a canvas, checking that image rows 2y and
// 2y + 1 agree and that every pixel is pure black or white.
bool readPlotPng(const fs::path& path, Canvas& canvas) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  image.format = PNG_FORMAT_GRAY;
  std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
  if (image.width != 640 || image.height != 400 ||
      !png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  canvas.clear();
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const png_byte top = gray[(2 * y) * 640 + x];
      EXPECT_EQ(top, gray[(2 * y + 1) * 640 + x]) << x << "," << y;
      EXPECT_TRUE(top == 0 || top == 255) << x << "," << y;
      if (top == 0) canvas.setPixel(x, y);
    }
  }
  return true;
}

TEST(PlotProgram, DrawingIsSavedAsPlotPng) {
  testing::CurrentScratchFolder work;
  const std::string shown = testing::runSession("KWN\n1,0,0,2,100,100\nPLOT\n1,2\nkey\nSTOP\n");
  // The drawing waits for a key (the line "key", shown nowhere) before the next prompt.
  EXPECT_EQ(shown,
            "*********************\n"
            "OPTION? KWN  PT,NORTH,EAST,.....\n"
            "?1,0,0,2,100,100\n"
            "*********************\n"
            "OPTION? PLOT\n"
            "?1,2\n"
            "*********************\n"
            "OPTION? STOP\n");
  Canvas saved;
  ASSERT_TRUE(readPlotPng("PLOT.PNG", saved));
  Canvas expected;
  expected.setPixel(120, 199);
  expected.lineTo(518, 0);
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      ASSERT_EQ(saved.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    }
  }
}

TEST(PlotProgram, EmptyEntryWithNoEarlierPlotDrawsNothing) {
  testing::CurrentScratchFolder work;
  SessionFixture f("PLOT\n\n");
  runCommandPass(f.session);
  EXPECT_THROW(runCommandPass(f.session), ProgramExit);
  EXPECT_FALSE(fs::exists("PLOT.PNG"));
}

TEST(TerminalPictureTest, PictureOnTheAlternateScreenThenBack) {
  Canvas picture;
  picture.setPixel(0, 0);
  picture.setPixel(639, 199);
  std::ostringstream braille;
  picture.writeBraille(braille);
  std::vector<std::string> rows;
  std::string row;
  for (std::istringstream lines(braille.str()); std::getline(lines, row);) {
    rows.push_back(row.substr(0, row.size() - 1));  // without the CR
  }
  ASSERT_EQ(rows.size(), 25u);

  std::ostringstream terminal;
  std::istringstream noKeys;
  StreamKeyboard keyboard(noKeys);
  Console console(keyboard, terminal, Console::Mode::Terminal);
  terminal.str("");
  {
    const TerminalPicture shown(console, picture);
    std::string expected = "\x1b[?1049h\x1b[?25l\x1b[2J";
    for (int r = 1; r <= 25; ++r)
      expected += "\x1b[" + std::to_string(r) + ";1H" + rows[r - 1];
    EXPECT_EQ(terminal.str(), expected);
    terminal.str("");
  }
  EXPECT_EQ(terminal.str(), "\x1b[?25h\x1b[?1049l");
}

TEST(TerminalPictureTest, DrawingOnATerminalWaitsForAKey) {
  testing::CurrentScratchFolder work;
  std::istringstream in("KEY\nNEXT\n");
  std::ostringstream out;
  StreamKeyboard keyboard(in);
  Console console(keyboard, out, Console::Mode::Terminal);
  Session s(console);
  s.points.set(1, Point{0, 0});
  s.points.set(2, Point{100, 100});
  s.plot.entries[1] = 0;
  s.plot.entries[2] = 1;
  s.plot.entries[3] = 2;
  s.loop.pendingPlotCount = 3;
  drawPlot(s);
  const std::string shown = out.str();
  const size_t enter = shown.find("\x1b[?1049h");
  const size_t leave = shown.find("\x1b[?1049l");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, leave);
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "NEXT") << "the drawing took one key";
  EXPECT_TRUE(fs::exists("PLOT.PNG"));
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

TEST(PlotProgram, PictureThatCannotBeSavedIsReported) {
  testing::CurrentScratchFolder work;
  std::filesystem::create_directory("PLOT.PNG");
  const std::string shown = testing::runSession("KWN\n1,0,0,2,100,100\nPLOT\n1,2\nkey\nSTOP\n");
  EXPECT_NE(shown.find("?1,2\nFILE PLOT.PNG NOT FOUND\n*********************\nOPTION? STOP\n"),
            std::string::npos)
      << shown;
  EXPECT_TRUE(std::filesystem::is_directory("PLOT.PNG"));
}

}  // namespace
}  // namespace korvelin
