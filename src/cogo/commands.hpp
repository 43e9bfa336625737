#pragma once

// The coordinate-geometry commands (inverses, registers, new points, intersections, arcs,
// register files) and their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleDab(Session& s);
void handleAng(Session& s);
void handleAzm(Session& s);
void handleDis(Session& s);
void handleDsa(Session& s);
void handleDsd(Session& s);
void handleTan(Session& s);
void handlePll(Session& s);
void handleLzb(Session& s);
void handleLad(Session& s);
void handleLln(Session& s);
void handleDvl(Session& s);
void handlePts(Session& s);
void handleZbi(Session& s);
void handleArr(Session& s);
void handleTof(Session& s);
void handleAli(Session& s);
void handleAzb(Session& s);
void handleDva(Session& s);
void handleDdf(Session& s);
void handleDaf(Session& s);
void handleRdf(Session& s);
void handleRaf(Session& s);
void handleCpa(Session& s);
void handleArc(Session& s);
void handleRes(Session& s);

inline constexpr std::array kCogoCommands = {
    CommandEntry{11, "DAB", handleDab},  // inverses of courses
    CommandEntry{12, "ANG", handleAng},  // angles into the angle register
    CommandEntry{13, "AZM", handleAzm},  // azimuths into the angle register
    CommandEntry{14, "DIS", handleDis},  // distances into the distance register
    CommandEntry{15, "DSA", handleDsa},  // lists the angle register
    CommandEntry{16, "DSD", handleDsd},  // lists the distance register
    CommandEntry{17, "TAN", handleTan},  // touching points of a common tangent
    CommandEntry{18, "PLL", handlePll},  // a parallel line
    CommandEntry{19, "LZB", handleLzb},  // a point by distance and direction
    CommandEntry{20, "LAD", handleLad},  // a point by distance and turned angle
    CommandEntry{21, "LLN", handleLln},  // a point along a line
    CommandEntry{22, "DVL", handleDvl},  // divides a line
    CommandEntry{23, "PTS", handlePts},  // two lines through points crossing
    CommandEntry{24, "ZBI", handleZbi},  // two lines by direction crossing
    CommandEntry{25, "ARR", handleArr},  // two circles crossing
    CommandEntry{26, "TOF", handleTof},  // the foot of a perpendicular
    CommandEntry{27, "ALI", handleAli},  // a circle and a line through two points
    CommandEntry{28, "AZB", handleAzb},  // a circle and a line by direction
    CommandEntry{34, "DVA", handleDva},  // divides an arc
    CommandEntry{35, "DDF", handleDdf},  // saves the distance register
    CommandEntry{36, "DAF", handleDaf},  // saves the angle register
    CommandEntry{37, "RDF", handleRdf},  // loads the distance register
    CommandEntry{38, "RAF", handleRaf},  // loads the angle register
    CommandEntry{41, "CPA", handleCpa},  // a point along an arc
    CommandEntry{42, "ARC", handleArc},  // length and segment area of a minor arc
    CommandEntry{56, "RES", handleRes},  // a free station by resection
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
