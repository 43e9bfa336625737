#pragma once

// The point records of a point file as EXP writes it: one a line, comma separated, CR LF line
// ends, no header.

#include <string>

#include "core/angles.hpp"
#include "core/point_attributes.hpp"
#include "core/precision.hpp"
#include "exchange/point_file_format.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Appends the record of point p, its line end included, in the order of `layout`:
// coordinates and elevation with four decimals, an absent elevation or description as an empty
// field, the description quoted when it holds a comma or a quote.
void appendPointRecord(std::string& record, const PointFileLayout& layout, int p, Point at,
                       const PointExtras* extras);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
