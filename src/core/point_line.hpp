#pragma once

// The point line: the row of text that shows a stored point on the screen and in the report
// (a point file's records are written by exchange/point_file_writer).

#include <string>

#include "core/angles.hpp"
#include "core/precision.hpp"

namespace korvelin {
class Template;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// The line of one point: "PT ### ########.### ! ########.### !" with the point number, the
// absolute north and its letter, the absolute east and its letter.
std::string PointLine(int p, Point at);

// The same five fields in another layout (`form` takes the number, |north|, N or S, |east|,
// E or W, in that order).
std::string PointLine(const Template& form, int p, Point at);

// The line of one point appended to `out`, in the layout of PointLine or in `form`.
void AppendPointLine(std::string& out, int p, Point at);
void AppendPointLine(std::string& out, const Template& form, int p, Point at);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
