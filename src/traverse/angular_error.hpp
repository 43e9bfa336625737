#pragma once

// The angular misclosure of a traverse as shown to the surveyor: its magnitude in degrees,
// minutes and whole seconds, with the sign on the first field that is not 0.

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

struct AngularErrorFields {
  double deg = 0;
  double min = 0;
  double sec = 0;
};

AngularErrorFields angularErrorFields(Angle e);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
