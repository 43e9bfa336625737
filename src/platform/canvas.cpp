#include "platform/canvas.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string_view>
#include <vector>

#include "platform/atomic_file.hpp"

namespace korvelin {

namespace {

bool onScreen(std::int64_t x, std::int64_t y) {
  return x >= 0 && x < Canvas::kWidth && y >= 0 && y < Canvas::kHeight;
}

// Offset along the minor axis after `step` steps along the major one, for a line that moves
// `minor` pixels over `major` steps (0 <= minor <= major, major > 0): step * minor / major
// rounded, halves upward. floor((2a + m) / 2m) equals floor((a + m / 2) / m) for whole
// numbers, and the latter cannot overflow for lines between any two int positions.
std::int64_t minorOffset(std::uint64_t step, std::uint64_t minor, std::uint64_t major) {
  return static_cast<std::int64_t>((step * minor + major / 2) / major);
}

// How far (x, y) lies outside the screen, in pixels, along the axis where it lies furthest.
double distanceOutside(double x, double y) {
  const double dx = std::max({-0.5 - x, x - (Canvas::kWidth - 0.5), 0.0});
  const double dy = std::max({-0.5 - y, y - (Canvas::kHeight - 0.5), 0.0});
  return std::max(dx, dy);
}

// Image rows 2y and 2y + 1 of the PNG for screen row y: one bit per pixel, 0 black, 1 white.
using PngRow = std::array<png_byte, Canvas::kWidth / 8>;
using Bytes = std::vector<unsigned char>;

void pngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void pngWarning(png_structp, png_const_charp) {}

void pngAppend(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  try {
    out->insert(out->end(), data, data + length);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

void pngFlush(png_structp) {}

// Encodes the picture into `out`. Kept free of objects with destructors, since a libpng error
// leaves it through longjmp.
bool encodePng(const PngRow* rows, Bytes* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, out, pngAppend, pngFlush);
  png_set_IHDR(png, info, Canvas::kWidth, 2 * Canvas::kHeight, 1, PNG_COLOR_TYPE_GRAY,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < Canvas::kHeight; ++y) {
    png_write_row(png, rows[y].data());
    png_write_row(png, rows[y].data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void Canvas::clear() {
  rows_ = {};
  x_ = 0;
  y_ = 0;
}

void Canvas::setPixel(int x, int y) {
  if (onScreen(x, y)) rows_[y].set(x);
  x_ = x;
  y_ = y;
}

void Canvas::lineTo(int x, int y) {
  const std::int64_t x0 = x_;
  const std::int64_t y0 = y_;
  const std::int64_t dx = std::int64_t{x} - x0;
  const std::int64_t dy = std::int64_t{y} - y0;
  x_ = x;
  y_ = y;
  const bool xMajor = std::abs(dx) >= std::abs(dy);
  const std::int64_t major = xMajor ? dx : dy;
  const std::int64_t minor = xMajor ? dy : dx;
  const std::int64_t steps = std::abs(major);
  if (steps == 0) {
    setPixel(x, y);
    return;
  }
  const std::int64_t majorSign = major > 0 ? 1 : -1;
  const std::int64_t minorSign = minor >= 0 ? 1 : -1;
  // Only the steps whose major coordinate lies on the screen can light a pixel; the pixels are
  // those the whole line has there, so a clipped line looks like the visible part of the full
  // one.
  const std::int64_t start = xMajor ? x0 : y0;
  const std::int64_t limit = (xMajor ? kWidth : kHeight) - 1;
  std::int64_t first = majorSign > 0 ? -start : start - limit;
  std::int64_t last = majorSign > 0 ? limit - start : start;
  first = std::max<std::int64_t>(first, 0);
  last = std::min(last, steps);
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t along = start + majorSign * i;
    const std::int64_t across =
        (xMajor ? y0 : x0) + minorSign * minorOffset(i, std::abs(minor), steps);
    const std::int64_t px = xMajor ? along : across;
    const std::int64_t py = xMajor ? across : along;
    if (onScreen(px, py)) rows_[py].set(px);
  }
}

void Canvas::arc(int cx, int cy, int rx, double start, double end, double aspect) {
  if (!std::isfinite(start) || !std::isfinite(end) || !std::isfinite(aspect)) return;
  const double hx = rx;
  const double hy = rx * aspect;
  double sweep = end - start;
  if (sweep < 0) sweep = std::fmod(sweep, fullTurn_) + fullTurn_;
  sweep = std::min(sweep, fullTurn_);
  // A point of the ellipse moves at most `speed` pixels per radian, so steps of half a pixel
  // leave no gap, and a point d pixels off the screen cannot come back within d / speed.
  const double speed = std::max(std::abs(hx), std::abs(hy));
  const double fine = speed > 0 ? 0.5 / speed : fullTurn_;
  double s = 0;
  for (;;) {
    const double t = start + s;
    const double px = cx + hx * std::cos(t);
    const double py = cy - hy * std::sin(t);
    const double outside = distanceOutside(px, py);
    double step = fine;
    if (outside > 1) {
      step = std::max(fine, (outside - 1) / speed);
    } else {
      const auto ix = static_cast<std::int64_t>(std::floor(px + 0.5));
      const auto iy = static_cast<std::int64_t>(std::floor(py + 0.5));
      if (onScreen(ix, iy)) rows_[iy].set(ix);
    }
    if (s >= sweep) break;
    const double next = std::min(s + step, sweep);
    if (!(next > s)) break;
    s = next;
  }
}

bool Canvas::pixel(int x, int y) const { return onScreen(x, y) && rows_[y].test(x); }

bool Canvas::savePng(const std::filesystem::path& path) const {
  std::vector<PngRow> rows(kHeight);
  for (int y = 0; y < kHeight; ++y) {
    rows[y].fill(0xFF);
    for (int x = 0; x < kWidth; ++x) {
      if (rows_[y].test(x)) rows[y][x / 8] &= static_cast<png_byte>(~(0x80u >> (x % 8)));
    }
  }
  Bytes png;
  if (!encodePng(rows.data(), &png)) return false;
  AtomicFile file(path);
  file.write(std::string_view(reinterpret_cast<const char*>(png.data()), png.size()));
  return file.commit();
}

void Canvas::writeBraille(std::ostream& out) const {
  // Dot bits of a braille cell for the 2 x 4 dots it shows, left column first, top to bottom:
  // dots 1, 2, 3, 7 and 4, 5, 6, 8.
  static constexpr unsigned kDotBit[2][4] = {{0x01, 0x02, 0x04, 0x40}, {0x08, 0x10, 0x20, 0x80}};
  constexpr int kBlockWidth = 4;
  constexpr int kBlockHeight = 2;
  constexpr int kCellWidth = 2 * kBlockWidth;
  constexpr int kCellHeight = 4 * kBlockHeight;
  std::string line;
  for (int cellY = 0; cellY < kHeight / kCellHeight; ++cellY) {
    line.clear();
    for (int cellX = 0; cellX < kWidth / kCellWidth; ++cellX) {
      unsigned bits = 0;
      for (int col = 0; col < 2; ++col) {
        for (int dot = 0; dot < 4; ++dot) {
          const int x0 = cellX * kCellWidth + col * kBlockWidth;
          const int y0 = cellY * kCellHeight + dot * kBlockHeight;
          bool lit = false;
          for (int y = y0; y < y0 + kBlockHeight && !lit; ++y) {
            for (int x = x0; x < x0 + kBlockWidth && !lit; ++x)
              lit = rows_[y].test(x);
          }
          if (lit) bits |= kDotBit[col][dot];
        }
      }
      // U+2800 + bits in UTF-8: 1110 0010, 10 1000 bb, 10 bbbbbb.
      line += static_cast<char>(0xE2);
      line += static_cast<char>(0xA0 | (bits >> 6));
      line += static_cast<char>(0x80 | (bits & 0x3F));
    }
    out << line << "\r\n";
  }
}

}  // namespace korvelin
