#pragma once

// The lines of a point file as EXP writes it: comma separated, CR LF line ends, no header.

#include <string>

#include "exchange/point_file_format.hpp"
#include "geom/angles.hpp"
#include "points/point_attributes.hpp"

namespace korvelin {

// Appends the line of point p in the order of `layout`: coordinates and elevation with four
// decimals, an absent elevation or description as an empty field, the description quoted
// when it holds a comma or a quote.
void appendPointLine(std::string& line, const PointFileLayout& layout, int p, Point at,
                     const PointExtras* extras);

}  // namespace korvelin
