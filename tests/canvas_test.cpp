/*
 * Draws on a 640 by 200 one-bit canvas and compares what is lit with geometry worked out
 * separately here. Lines depend on call order, since setPixel sets the position from which lineTo
 * draws and each lineTo leaves its end as the next start. The line and arc tests read the whole
 * screen back as a set of pixels, then check connection, distance from the ideal curve or the
 * exact set. The PNG tests decode the written picture with libpng and compare it with the canvas,
 * and the Braille tests split the text into rows and cells.
 */
#include "platform/canvas.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/angles.hpp"
#include "scratch_folder.hpp"

namespace korvelin {
namespace {

using Pixel = std::pair<int, int>;
using PixelSet = std::set<Pixel>;

// Scans the whole screen, so a stray pixel far from the expected shape is found too.
PixelSet litPixels(const Canvas& canvas) {
  PixelSet lit;
  for (int y = 0; y < Canvas::kHeight; ++y) {
    for (int x = 0; x < Canvas::kWidth; ++x) {
      if (canvas.pixel(x, y)) lit.insert({x, y});
    }
  }
  return lit;
}

// True when the pixels form one piece in which neighbours touch at a side or a corner.
bool eightConnected(const PixelSet& pixels) {
  // A blank canvas counts as not connected, so a drawing call that lights nothing fails the check.
  // The return also keeps begin() below from being dereferenced on an empty set.
  if (pixels.empty()) return false;
  PixelSet reached{*pixels.begin()};
  std::vector<Pixel> todo{*pixels.begin()};
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    for (int dx = -1; dx <= 1; ++dx) {
      for (int dy = -1; dy <= 1; ++dy) {
        const Pixel next{x + dx, y + dy};
        // The insert succeeds only the first time a pixel is met, so each one is queued once and
        // the search ends even though neighbours lead back to each other.
        if (pixels.count(next) != 0 && reached.insert(next).second) todo.push_back(next);
      }
    }
  }
  return reached.size() == pixels.size();
}

// The pixel of an ideal line from a to b at the major coordinate `along`, on the minor axis.
double idealMinor(Pixel a, Pixel b, bool xMajor, int along) {
  // The two ends must differ on the major axis, or the division has a zero divisor. From (120,
  // 199) to (518, 0) at x = 319 the result is 199 - 199 * 199 / 398 = 99.5.
  const auto [x0, y0] = a;
  const auto [x1, y1] = b;
  if (xMajor) return y0 + double(y1 - y0) * (along - x0) / (x1 - x0);
  return x0 + double(x1 - x0) * (along - y0) / (y1 - y0);
}

// --- Lines ---------------------------------------------------------------------------------

TEST(CanvasLine, PlotOfTwoPointsFillsTheScreenDiagonal) {
  // Points 1 (N 0 E 0) and 2 (N 100 E 100) of a plot: sy = 1.99 and sx = 3.98 put them at the
  // pixels (120, 199) and (518, 0).
  const float sy = 1.99f;
  const float sx = 2 * sy;
  const auto screenX = [&](double east) { return int((east - 50) * double{sx} + 319.5); };
  // The conversion to int drops the fraction towards zero. 1.99f is slightly more than 1.99, so
  // north 100 gives a tiny negative number that still becomes row 0, and north 0 gives just over
  // 199.
  const auto screenY = [&](double north) { return int(99.5 - (north - 50) * double{sy}); };
  ASSERT_EQ(Pixel(screenX(0), screenY(0)), Pixel(120, 199));
  ASSERT_EQ(Pixel(screenX(100), screenY(100)), Pixel(518, 0));

  Canvas canvas;
  canvas.setPixel(120, 199);
  canvas.lineTo(518, 0);
  const PixelSet lit = litPixels(canvas);
  EXPECT_TRUE(canvas.pixel(120, 199));
  EXPECT_TRUE(canvas.pixel(518, 0));
  EXPECT_TRUE(eightConnected(lit));
  // The line is wider than it is high, so it advances one column per pixel: a second pixel in a
  // column would be a thickening and none would be a gap.
  for (int x = 120; x <= 518; ++x) {
    int inColumn = 0;
    for (int y = 0; y < Canvas::kHeight; ++y)
      inColumn += canvas.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(inColumn, 1) << "column " << x;
  }
  for (const auto& [x, y] : lit) {
    EXPECT_GE(x, 120);
    EXPECT_LE(x, 518);
    // Half a pixel is the most that rounding to the nearest row can add. Where the ideal row is
    // 99.5, both 99 and 100 pass.
    EXPECT_LE(std::abs(y - idealMinor({120, 199}, {518, 0}, true, x)), 0.5) << x << "," << y;
  }
}

TEST(CanvasLine, EveryDirectionHasOnePixelPerStepCloseToTheIdealLine) {
  struct Case {
    Pixel from, to;
  };
  // Many segments appear in both directions. The rest add 45 degree, level and upright lines, a
  // single point, the screen's corners and a very short steep line.
  const Case cases[] = {
      {{10, 10}, {300, 50}},  {{300, 50}, {10, 10}},   {{10, 190}, {40, 5}},
      {{40, 5}, {10, 190}},   {{600, 20}, {100, 180}}, {{100, 180}, {600, 20}},
      {{50, 50}, {150, 150}}, {{150, 50}, {50, 150}},  {{0, 100}, {639, 100}},
      {{320, 0}, {320, 199}}, {{7, 9}, {7, 9}},        {{0, 0}, {639, 199}},
      {{639, 199}, {0, 0}},   {{5, 5}, {6, 7}},
  };
  for (const auto& [from, to] : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << from.first << "," << from.second << ") to ("
                                      << to.first << "," << to.second << ")");
    Canvas canvas;
    canvas.setPixel(from.first, from.second);
    canvas.lineTo(to.first, to.second);
    const PixelSet lit = litPixels(canvas);
    const int dx = std::abs(to.first - from.first);
    const int dy = std::abs(to.second - from.second);
    const bool xMajor = dx >= dy;
    EXPECT_TRUE(canvas.pixel(from.first, from.second));
    EXPECT_TRUE(canvas.pixel(to.first, to.second));
    // One pixel per step of the longer axis, plus the starting pixel: (10, 190) to (40, 5) spans
    // 30 by 185 and needs 186 pixels.
    EXPECT_EQ(lit.size(), std::size_t(std::max(dx, dy) + 1));
    EXPECT_TRUE(eightConnected(lit));
    // A single point has no slope. idealMinor would compute 0 / 0, and the NaN would fail the
    // comparison.
    if (dx + dy == 0) continue;
    for (const auto& [x, y] : lit) {
      const double ideal = idealMinor(from, to, xMajor, xMajor ? x : y);
      EXPECT_LE(std::abs((xMajor ? y : x) - ideal), 0.5) << x << "," << y;
    }
  }
}

TEST(CanvasLine, LinesJoinFromTheLastPositionAndClearEmptiesThePicture) {
  Canvas canvas;
  canvas.setPixel(10, 10);
  canvas.lineTo(20, 10);
  canvas.lineTo(20, 30);
  // The level stretch has 11 pixels. The upright one has 21, but its first is the shared corner
  // (20, 10), so it adds 20.
  EXPECT_EQ(litPixels(canvas).size(), 11u + 20u);
  EXPECT_TRUE(canvas.pixel(20, 30));
  EXPECT_TRUE(eightConnected(litPixels(canvas)));
  canvas.clear();
  EXPECT_TRUE(litPixels(canvas).empty());
}

TEST(CanvasLine, ClippedLineShowsTheVisiblePartOfTheWholeLine) {
  // The same line drawn once partly off the screen and once shifted fully onto it: the
  // visible pixels must be the shifted line's pixels, pixel for pixel.
  struct Case {
    Pixel from, to, shift;
  };
  // Each shift brings both ends of its line onto the screen, so the shifted copy can serve as the
  // complete reference.
  const Case cases[] = {
      {{-150, 20}, {200, 130}, {200, 0}}, {{200, 130}, {-150, 20}, {200, 0}},
      {{400, 10}, {790, 170}, {-200, 0}}, {{30, -70}, {250, 120}, {0, 75}},
      {{250, 120}, {30, -70}, {0, 75}},   {{100, 150}, {130, 260}, {0, -70}},
      {{-40, -30}, {180, 160}, {40, 30}}, {{-3, 50}, {200, 51}, {3, 0}},
  };
  for (const auto& [from, to, shift] : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << from.first << "," << from.second << ") to ("
                                      << to.first << "," << to.second << ")");
    Canvas clipped;
    clipped.setPixel(from.first, from.second);
    clipped.lineTo(to.first, to.second);
    Canvas whole;
    whole.setPixel(from.first + shift.first, from.second + shift.second);
    whole.lineTo(to.first + shift.first, to.second + shift.second);
    const PixelSet all = litPixels(whole);
    // A full pixel count proves that the reference itself was not clipped. For (-150, 20) to (200,
    // 130) it is 351.
    ASSERT_EQ(all.size(), std::size_t(std::max(std::abs(to.first - from.first),
                                               std::abs(to.second - from.second)) +
                                      1));
    PixelSet expected;
    for (const auto& [x, y] : all) {
      const int ox = x - shift.first;
      const int oy = y - shift.second;
      if (ox >= 0 && ox < Canvas::kWidth && oy >= 0 && oy < Canvas::kHeight) {
        expected.insert({ox, oy});
      }
    }
    // Without a visible part, a blank canvas would satisfy the comparison below.
    EXPECT_FALSE(expected.empty());
    // Cutting the line at the border, rounding the cut point and drawing afresh from there would
    // change the slope slightly and move some pixels. Equality demands the steps of the unclipped
    // line.
    EXPECT_EQ(litPixels(clipped), expected);
  }
}

TEST(CanvasLine, OffScreenPositionsAndExtremeEndsAreClipped) {
  Canvas canvas;
  canvas.setPixel(-10, -10);  // off the screen, yet the line starts here
  EXPECT_TRUE(litPixels(canvas).empty());
  canvas.lineTo(5, 5);
  PixelSet diagonal;
  for (int i = 0; i <= 5; ++i)
    diagonal.insert({i, i});
  EXPECT_EQ(litPixels(canvas), diagonal);

  // The first line stays above row 0 and the second stays at column 900, right of the screen. The
  // second also starts from a position that was never visible.
  Canvas outside;
  outside.setPixel(-100, -100);
  outside.lineTo(900, -1);
  outside.lineTo(900, 400);
  EXPECT_TRUE(litPixels(outside).empty());

  Canvas extreme;
  // The distance between these ends is 2^32 - 1 for a 32-bit int, more than int can hold, so the
  // differences need a wider type. Visiting every step outside the screen would also take billions
  // of steps.
  extreme.setPixel(INT_MIN, 100);
  extreme.lineTo(INT_MAX, 100);
  extreme.setPixel(INT_MIN, INT_MIN);
  extreme.lineTo(INT_MAX, INT_MAX);
  const PixelSet lit = litPixels(extreme);
  for (int x = 0; x < Canvas::kWidth; ++x)
    EXPECT_TRUE(extreme.pixel(x, 100)) << x;
  // The diagonal from corner to corner of the int range passes through (0, 0) and (199, 199).
  for (int i = 0; i < Canvas::kHeight; ++i)
    EXPECT_TRUE(extreme.pixel(i, i)) << i;
  // The row has 640 pixels and the diagonal 200, and they share (100, 100), which leaves 839.
  EXPECT_EQ(lit.size(), std::size_t(Canvas::kWidth + Canvas::kHeight - 1));
}

// --- Arcs ----------------------------------------------------------------------------------

// How far a pixel lies from the ellipse of the arc, in pixels along its vertical radius.
double offEllipse(Pixel p, Pixel centre, double rx, double ry) {
  // Scales the ellipse to a unit circle and turns the excess length back into vertical pixels.
  // With radii 180 and 90, a pixel one row above the top is off by 1, but one column beyond the
  // side is off by only 0.5. Both radii must be non-zero.
  const double u = (p.first - centre.first) / rx;
  const double v = (centre.second - p.second) / ry;
  return std::abs(std::sqrt(u * u + v * v) - 1) * ry;
}

TEST(CanvasArc, QuarterArcOfThePlotRunsFromPointTwoUpToPointThree) {
  Canvas canvas;
  // Angles run from the right towards the top of the screen. With the default aspect the vertical
  // radius is 199, so the arc ends at row 199 - 199 = 0. As a float, pi / 2 lies slightly past
  // straight up, yet the end must still round to column 120.
  canvas.arc(120, 199, 398, static_cast<float>(1E-6), static_cast<float>(kPi / 2));
  const PixelSet lit = litPixels(canvas);
  EXPECT_TRUE(canvas.pixel(518, 199));
  EXPECT_TRUE(canvas.pixel(120, 0));
  EXPECT_TRUE(eightConnected(lit));
  for (const auto& p : lit) {
    EXPECT_GE(p.first, 120) << p.first << "," << p.second;
    EXPECT_LE(offEllipse(p, {120, 199}, 398, 199), 1.0) << p.first << "," << p.second;
  }
  // A quarter of an ellipse reaching across 398 columns and 199 rows covers every column.
  for (int x = 120; x <= 518; ++x) {
    bool inColumn = false;
    for (int y = 0; y < Canvas::kHeight && !inColumn; ++y)
      inColumn = canvas.pixel(x, y);
    EXPECT_TRUE(inColumn) << "column " << x;
  }
}

TEST(CanvasArc, StartAboveEndWrapsThroughZero) {
  Canvas canvas;
  // About 5.01, above the end at about 1.57, so the sweep passes 2 pi and covers pi - 0.3 on the
  // right half of the ellipse.
  const double start = 3 * kPi / 2 + 0.3;
  canvas.arc(320, 100, 180, start, kPi / 2);
  const PixelSet lit = litPixels(canvas);
  EXPECT_TRUE(eightConnected(lit));
  EXPECT_TRUE(canvas.pixel(500, 100));  // angle 0, on the way through
  EXPECT_TRUE(canvas.pixel(320, 10));   // the end, straight up
  // The start computed from the angle: 320 + 180 * 0.296 rounds to column 373 and 100 + 90 * 0.955
  // to row 186.
  EXPECT_TRUE(canvas.pixel(int(std::lround(320 + 180 * std::cos(start))),
                           int(std::lround(100 - 90 * std::sin(start)))));
  EXPECT_FALSE(canvas.pixel(140, 100));  // angle pi lies outside the sweep
  EXPECT_FALSE(canvas.pixel(320, 190));  // so does 3 pi / 2, just before the start
  for (const auto& p : lit) {
    EXPECT_GE(p.first, 320) << p.first << "," << p.second;
    EXPECT_LE(offEllipse(p, {320, 100}, 180, 90), 1.0) << p.first << "," << p.second;
  }
}

TEST(CanvasArc, AspectSetsTheVerticalRadius) {
  Canvas half;
  // Without an aspect argument the vertical radius is half the given one: 40, hence rows 60 and
  // 140. A sweep from 0 to a full turn draws the closed ellipse, although both ends point the same
  // way.
  half.arc(320, 100, 80, 0, kTwoPi);
  EXPECT_TRUE(half.pixel(400, 100));
  EXPECT_TRUE(half.pixel(240, 100));
  EXPECT_TRUE(half.pixel(320, 60));
  EXPECT_TRUE(half.pixel(320, 140));
  EXPECT_TRUE(eightConnected(litPixels(half)));

  Canvas round;
  // Aspect 1 makes the vertical radius 80, hence rows 20 and 180. Row 60 then lies inside the
  // curve and must stay unlit.
  round.arc(320, 100, 80, 0, kTwoPi, 1.0);
  EXPECT_TRUE(round.pixel(320, 20));
  EXPECT_TRUE(round.pixel(320, 180));
  EXPECT_FALSE(round.pixel(320, 60));
}

TEST(CanvasArc, ArcCrossingTheScreenIsClippedWithoutGaps) {
  // Centre below the screen: only the top of the ellipse shows, from edge to edge.
  Canvas canvas;
  // The vertical radius is 200, so the top is at row 100. At column 0 the curve has dropped to 300
  // - 200 * 0.6 = row 180, still on the screen, so every column is crossed.
  canvas.arc(320, 300, 400, 0, kPi);
  const PixelSet lit = litPixels(canvas);
  EXPECT_TRUE(eightConnected(lit));
  for (int x = 0; x < Canvas::kWidth; ++x) {
    bool inColumn = false;
    for (int y = 0; y < Canvas::kHeight && !inColumn; ++y)
      inColumn = canvas.pixel(x, y);
    EXPECT_TRUE(inColumn) << "column " << x;
  }
  EXPECT_TRUE(canvas.pixel(320, 100));
  for (const auto& p : lit)
    EXPECT_LE(offEllipse(p, {320, 300}, 400, 200), 1.0);
}

TEST(CanvasArc, HugeRadiusDrawsOnlyItsVisibleStretch) {
  // An ellipse far larger than the screen whose top crosses it at row 100: seen on the screen
  // it is a straight row. Stepping the whole ellipse pixel by pixel would take billions of
  // steps; the drawing must stay quick.
  Canvas canvas;
  constexpr int kRadius = 1'000'000'000;
  // The vertical radius is half of kRadius, which puts the top exactly at row 100. At the screen's
  // sides, 320 columns away, the curve has dropped by less than a ten-thousandth of a pixel, so
  // every column rounds to that row.
  canvas.arc(320, 100 + kRadius / 2, kRadius, 0, kTwoPi);
  PixelSet row;
  for (int x = 0; x < Canvas::kWidth; ++x)
    row.insert({x, 100});
  EXPECT_EQ(litPixels(canvas), row);
}

TEST(CanvasArc, DegenerateArcs) {
  Canvas point;
  // With radius 0 every angle lands on the centre, which is drawn once.
  point.arc(50, 60, 0, 1, 2);
  EXPECT_EQ(litPixels(point), PixelSet({{50, 60}}));

  Canvas same;
  // Equal angles mean a single point and not a full turn. It is (344, 88), with 25 as the vertical
  // radius.
  same.arc(300, 100, 50, 0.5, 0.5);
  EXPECT_EQ(litPixels(same), PixelSet({{int(std::lround(300 + 50 * std::cos(0.5))),
                                        int(std::lround(100 - 25 * std::sin(0.5)))}}));

  Canvas offScreen;
  offScreen.arc(-500, -500, 100, 0, kTwoPi);
  // The centre and radius would give visible pixels, so only the NaN start can be the reason that
  // nothing is drawn.
  offScreen.arc(320, 100, 100, std::nan(""), 1);
  EXPECT_TRUE(litPixels(offScreen).empty());
}

// --- PNG -----------------------------------------------------------------------------------

class CanvasPng : public ::testing::Test {
 protected:
  // Lists subfolders as well as files, so a temporary file or a newly made folder left by a save
  // shows up in the comparison.
  std::set<std::string> filesInDir() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The two corners would look the same after a half turn of the picture. The lone pixel at (7, 3)
  // breaks that symmetry, so swapped or mirrored rows and columns are noticed.
  static Canvas pattern() {
    Canvas canvas;
    canvas.setPixel(0, 0);
    canvas.setPixel(639, 199);
    canvas.setPixel(7, 3);
    canvas.setPixel(100, 20);
    canvas.lineTo(300, 150);
    return canvas;
  }

  // Compares every image pixel with the canvas: black where set, white elsewhere, screen row
  // y on image rows 2y and 2y + 1.
  static void expectImageOf(const Canvas& canvas, png_image& image,
                            const std::vector<png_byte>& gray) {
    // The size is asserted first because the loop below indexes the buffer with fixed dimensions
    // and would run past the end of a smaller picture.
    ASSERT_EQ(image.width, 640u);
    ASSERT_EQ(image.height, 400u);
    int mismatches = 0;
    for (int row = 0; row < 400; ++row) {
      for (int x = 0; x < 640; ++x) {
        const png_byte want = canvas.pixel(x, row / 2) ? 0 : 255;
        // The counter rises only on a difference, and only the first five are reported. A wholly
        // wrong picture would otherwise log up to 256,000 failures.
        if (gray[std::size_t(row) * 640 + x] != want && ++mismatches <= 5) {
          ADD_FAILURE() << "image pixel " << x << "," << row;
        }
      }
    }
    EXPECT_EQ(mismatches, 0);
  }

  static void expectPngFile(const Canvas& canvas, const std::filesystem::path& path) {
    png_image image{};
    // libpng requires a zeroed structure with its version set before reading begins. A fatal
    // assertion leaves only the current function, so the comparison stays in this one, where a
    // failed header read skips it.
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    readAndCompare(canvas, image);
  }

  static void readAndCompare(const Canvas& canvas, png_image& image) {
    // The format must be chosen before the buffer is sized, since PNG_IMAGE_SIZE depends on it.
    // Here it asks for one grey byte per pixel.
    image.format = PNG_FORMAT_GRAY;
    std::vector<png_byte> gray(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, gray.data(), 0, nullptr)) << image.message;
    expectImageOf(canvas, image, gray);
  }

  // Must stay declared before dir_, because members are initialised in that order and dir_ is
  // bound through this object.
  const korvelin::testing::ScratchFolder folder_;
  const std::filesystem::path& dir_ = folder_.path();
};

TEST_F(CanvasPng, RoundTripDoublesEveryRowBlackOnWhite) {
  const Canvas canvas = pattern();
  const auto path = dir_ / "PLOT.PNG";
  ASSERT_TRUE(canvas.savePng(path));
  expectPngFile(canvas, path);
  EXPECT_EQ(filesInDir(), std::set<std::string>{"PLOT.PNG"});
}

TEST_F(CanvasPng, ExistingPictureIsReplacedWhole) {
  const auto path = dir_ / "PLOT.PNG";
  { std::ofstream(path) << "an older, much longer file than any picture of this size would be"; }
  Canvas first = pattern();
  ASSERT_TRUE(first.savePng(path));
  // Shares no lit pixel with the first picture, so anything left over from the earlier save
  // appears as a mismatch.
  Canvas second;
  second.setPixel(320, 100);
  second.lineTo(320, 199);
  ASSERT_TRUE(second.savePng(path));
  expectPngFile(second, path);
  EXPECT_EQ(filesInDir(), std::set<std::string>{"PLOT.PNG"});
}

TEST_F(CanvasPng, UnwritableTargetsFailAndLeaveNothingBehind) {
  const Canvas canvas = pattern();
  // A missing parent folder makes the save fail and must not be created, which the final listing
  // confirms.
  EXPECT_FALSE(canvas.savePng(dir_ / "missing" / "PLOT.PNG"));
  std::filesystem::create_directory(dir_ / "PLOT.PNG");
  EXPECT_FALSE(canvas.savePng(dir_ / "PLOT.PNG"));
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / "PLOT.PNG"));
  EXPECT_EQ(filesInDir(), std::set<std::string>{"PLOT.PNG"});
}

TEST_F(CanvasPng, PipeIsWrittenInPlaceNotReplaced) {
  const auto path = dir_ / "PLOT.PNG";
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // A reader is waiting, so opening the pipe for writing does not block; the picture is small
  // enough to fit the pipe's buffer.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Canvas canvas = pattern();
  // The result is stored and checked later, so that the pipe is drained and closed before any
  // assertion can leave the test.
  const bool saved = canvas.savePng(path);
  std::vector<png_byte> bytes;
  png_byte buffer[4096];
  // Once the writer has closed the pipe, a read returns 0 at its end. If a writer were still open,
  // the non-blocking read would return -1, so the loop ends in either case.
  for (ssize_t got; (got = ::read(reader, buffer, sizeof buffer)) > 0;) {
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(reader);
  EXPECT_TRUE(saved);
  EXPECT_TRUE(std::filesystem::is_fifo(path));
  ASSERT_FALSE(bytes.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // This call does not copy the data, so bytes must outlive the decoding in readAndCompare.
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
      << image.message;
  readAndCompare(canvas, image);
}

// --- Braille -------------------------------------------------------------------------------

std::string utf8(char32_t code) {
  std::string s;
  // Builds the three-byte form only, which fits U+0800 to U+FFFF and so the whole Braille block.
  // 0x2801 becomes E2 A0 81.
  s += char(0xE0 | (code >> 12));
  s += char(0x80 | ((code >> 6) & 0x3F));
  s += char(0x80 | (code & 0x3F));
  return s;
}

std::vector<std::string> brailleRows(const Canvas& canvas) {
  std::ostringstream out;
  canvas.writeBraille(out);
  const std::string text = out.str();
  std::vector<std::string> rows;
  std::size_t from = 0;
  // Only text closed by CR LF counts as a row. After the last one, from stands just behind its
  // line end, so an unfinished row fails the size check below.
  for (std::size_t end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2) {
    rows.push_back(text.substr(from, end - from));
  }
  EXPECT_EQ(from, text.size()) << "text after the last row end";
  return rows;
}

TEST(CanvasBraille, EmptyPictureIsTwentyFiveRowsOfBlankCells) {
  // 640 by 200 pixels in cells of 8 by 8 give 80 cells by 25 rows. An empty cell is the blank
  // pattern U+2800 and not a space.
  std::string blank;
  for (int i = 0; i < 80; ++i)
    blank += utf8(0x2800);
  const auto rows = brailleRows(Canvas{});
  ASSERT_EQ(rows.size(), 25u);
  for (const auto& row : rows)
    EXPECT_EQ(row, blank);
}

TEST(CanvasBraille, EachBlockOfFourByTwoPixelsLightsItsDot) {
  struct Case {
    std::vector<Pixel> pixels;
    int cellX, cellY;
    char32_t code;
  };
  // Dot n sets bit n - 1 above 0x2800. Pixel (636, 192) is at 4, 0 within cell 79, 24 and lights
  // dot 4 (0x08), while (632, 198) is at 0, 6 and lights dot 7 (0x40), together 0x2848.
  const Case cases[] = {
      {{{0, 0}}, 0, 0, 0x2801},                  // dot 1
      {{{3, 1}}, 0, 0, 0x2801},                  // the same block of 4 x 2 pixels
      {{{0, 2}}, 0, 0, 0x2802},                  // dot 2
      {{{2, 5}}, 0, 0, 0x2804},                  // dot 3
      {{{1, 7}}, 0, 0, 0x2840},                  // dot 7
      {{{4, 0}}, 0, 0, 0x2808},                  // dot 4
      {{{5, 3}}, 0, 0, 0x2810},                  // dot 5
      {{{7, 4}}, 0, 0, 0x2820},                  // dot 6
      {{{6, 6}}, 0, 0, 0x2880},                  // dot 8
      {{{0, 0}, {7, 7}, {3, 2}}, 0, 0, 0x2883},  // dots 1, 2 and 8
      {{{8, 0}}, 1, 0, 0x2801},
      {{{0, 8}}, 0, 1, 0x2801},
      {{{639, 199}}, 79, 24, 0x2880},
      {{{636, 192}, {632, 198}}, 79, 24, 0x2848},  // dots 4 and 7
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "cell " << c.cellX << "," << c.cellY);
    Canvas canvas;
    for (const auto& [x, y] : c.pixels)
      canvas.setPixel(x, y);
    const auto rows = brailleRows(canvas);
    ASSERT_EQ(rows.size(), 25u);
    for (int cy = 0; cy < 25; ++cy) {
      // Each cell takes three bytes. The length is asserted first because substr throws when its
      // start lies beyond the end of the row.
      ASSERT_EQ(rows[cy].size(), 80u * 3);
      for (int cx = 0; cx < 80; ++cx) {
        // All the other cells must stay blank, so a dot that spills into a neighbouring cell is
        // caught as well.
        const char32_t want = (cx == c.cellX && cy == c.cellY) ? c.code : 0x2800;
        EXPECT_EQ(rows[cy].substr(std::size_t(cx) * 3, 3), utf8(want)) << cx << "," << cy;
      }
    }
  }
}

}  // namespace
}  // namespace korvelin
