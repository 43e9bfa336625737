#pragma once

// The drawing for CAD: the stored points and the last plot list as an AutoCAD 2000 ASCII DXF
// drawing at true survey coordinates (X east, Y north, Z the elevation or 0). Layers: PNTS
// (a POINT for every used point), PNTNO (its number as TEXT beside it), ELEV (its elevation,
// three decimals, when it has one), DESC (its description, text beyond ASCII as \U+XXXX),
// PLOT (the LINEs and ARCs of the plot list). The header gives the units (the job's foot:
// $INSUNITS 2 for international feet, 21 for US survey feet), the extents
// of everything drawn and a point mark that shows at the drawing's scale.

#include <optional>
#include <string>

#include "core/grid_ground.hpp"
#include "core/precision.hpp"

namespace korvelin {
class PointAttributes;
class PointStore;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

struct PlotList;

struct DxfDrawing {
  std::string text;  // the whole file
  int points = 0;
  int lines = 0;
  int arcs = 0;
};

// The largest coordinate or elevation a drawing takes.
inline constexpr double kLargestDrawingCoordinate = 1E15;

// The drawing of the used points and of entries 1 to `plotCount` of `plot`; nullopt when a
// coordinate or an elevation lies beyond kLargestDrawingCoordinate.
std::optional<DxfDrawing> makeDxfDrawing(const PointStore& points,
                                         const PointAttributes& attributes, const PlotList& plot,
                                         int plotCount, Foot foot = Foot::International);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
