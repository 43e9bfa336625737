#pragma once

// The calculator's kept precision: the precision of typed values, register values, and of the
// results the commands round before printing or storing them, and of the formulas they work
// in that precision.
//
// What depends on it is compiled twice from one source: without KORVELIN_DOUBLE_PRECISION in
// single precision (the default mode, the calculator's own arithmetic), with it in double
// precision (--precision=double, for grid coordinates). Everything compiled twice is declared
// in the inline namespace KORVELIN_PRECISION_NS, which differs between the two, so that both
// builds link into one program:
//
//   namespace korvelin {
//   inline namespace KORVELIN_PRECISION_NS {
//
// What names nothing of the precision (platform/, journal/, the templates, the point store,
// ...) is compiled once, in plain namespace korvelin, and never includes this header.

#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "core/errors.hpp"
#include "core/plain_number.hpp"

#if defined(KORVELIN_DOUBLE_PRECISION)
#define KORVELIN_PRECISION_NS double_precision
#else
#define KORVELIN_PRECISION_NS single_precision
#endif

// Both namespaces are declared here, this build's one inline, so that a precision-neutral
// header can name the other one (app/run.hpp picks the mode of a run).
namespace korvelin {
#if defined(KORVELIN_DOUBLE_PRECISION)
namespace single_precision {}
inline namespace double_precision {}
#else
inline namespace single_precision {}
namespace double_precision {}
#endif
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

#if defined(KORVELIN_DOUBLE_PRECISION)
using Real = double;
// The full double-precision pi.
inline constexpr double kPi = std::numbers::pi;
#else
using Real = float;
// The system's pi: this decimal value, not a more precise one. Every formula and every
// degree/radian conversion uses it, so that figures agree with hand computation done with it.
inline constexpr double kPi = 3.1415926536;
#endif

inline constexpr bool kDoublePrecision = std::is_same_v<Real, double>;

// The plain number form (core/plain_number.hpp) of the values the calculator keeps:
// Single in single precision, Double in double.
inline constexpr Precision kKeptPrecision =
    kDoublePrecision ? Precision::Double : Precision::Single;

// The bearing letters of a direction come from the signs of its cosine and sine. With the full
// pi a due-west or due-south direction leaves a cosine or sine of about 1E-16 of the wrong sign
// (cos(3 pi / 2) is -1.8E-16), which would print a course typed as N 90 0 0 W as S 90 0 0 W:
// in double precision a cosine or sine this close to zero counts as zero. 1E-12 rad is about
// 2E-7 seconds of arc, far below the printed second and far above the rounding of a double
// angle. The single-precision mode keeps its letters exactly as its formulas give them.
inline constexpr double kLetterSignTolerance = kDoublePrecision ? 1E-12 : 0;
inline constexpr double kLargestKept = static_cast<double>(std::numeric_limits<Real>::max());

// `x` rounded to the kept precision (in double precision: `x` itself); a value beyond its
// range, or not a finite number, raises ArithmeticFault.
inline Real toKept(double x) {
  if (!(std::fabs(x) <= kLargestKept)) throw ArithmeticFault{};
  return static_cast<Real>(x);
}

// `x` rounded to the kept precision, a value beyond its range becoming an infinity of its
// sign, for callers that refuse non-finite values themselves.
inline Real saturatedKept(double x) {
  if (std::fabs(x) > kLargestKept) {
    return std::copysign(std::numeric_limits<Real>::infinity(), static_cast<Real>(x > 0 ? 1 : -1));
  }
  return static_cast<Real>(x);
}

// A result of arithmetic in the kept precision, which overflows to infinity; a value that is
// not a finite number raises ArithmeticFault.
inline Real finiteKept(Real x) {
  if (!std::isfinite(x)) throw ArithmeticFault{};
  return x;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
