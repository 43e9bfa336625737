/*
 * Splits a signed angle into fields through one whole count of seconds.
 */
#include "traverse/angular_error.hpp"

#include <cmath>

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

AngularErrorFields angularErrorFields(Angle e) {
  // Rounding before the split carries upward: 59 min 59.7 sec gives 3600, so 1 0 0, not 0 59 60.
  const double seconds = std::round(std::fabs(e.degrees()) * 3600);
  AngularErrorFields f{std::floor(seconds / 3600), std::floor(std::fmod(seconds, 3600) / 60),
                       std::fmod(seconds, 60)};
  // An error of -0.3 seconds has rounded to 0 0 0 and stays unsigned.
  if (e.rad < 0) {
    if (f.deg != 0) {
      f.deg = -f.deg;
    } else if (f.min != 0) {
      f.min = -f.min;
    } else if (f.sec != 0) {
      f.sec = -f.sec;
    }
  }
  return f;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
