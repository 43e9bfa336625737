#pragma once

// The format reminders: a row of text that shows, in reverse video above the data prompt, what
// a command's entry holds.

#include <array>
#include <string_view>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// The reminder rows, by the entry they describe. The number of a row is the format help
// index the session keeps (0: no reminder).
enum class FormatHelp {
  None = 0,
  NewOrigin = 1,            // TAX
  TurnAngle = 2,            // ROT
  Courses = 3,              // DAB
  AngleGroups = 4,          // ANG
  AzimuthGroups = 5,        // AZM
  DistanceGroups = 6,       // DIS
  CommonTangent = 7,        // TAN
  ParallelLine = 8,         // PLL
  LocateByDirection = 9,    // LZB
  LocateByAngle = 10,       // LAD
  LocateAlongLine = 11,     // LLN
  ArcDivision = 12,         // DVA
  LineDivision = 13,        // DVL
  LinesCrossing = 14,       // PTS
  DirectionsCrossing = 15,  // ZBI
  CirclesCrossing = 16,     // ARR
  CircleAndLine = 17,       // ALI
  CircleAndDirection = 18,  // AZB
  PerpendicularFoot = 19,   // TOF
  PointOnArc = 20,          // CPA
  ArcLength = 21,           // ARC
  KnownPoints = 22,         // KWN
  PointsShown = 23,         // DSC
  PointsCleared = 24,       // CLR
  AngleRegisters = 25,      // DSA
  DistanceRegisters = 26,   // DSD
  SeeDocumentation = 27,    // HAL, TAJ, PAJ, TPR, ARE, RTH
  VerticalCurve = 28,       // VCV
  CurveStations = 29,       // VCV, the stations to evaluate
  SpiralCurve = 30,         // SPI
  DeedStart = 31,           // MAP
  DeedCalls = 32,           // MAP, before its first call
  ImportFile = 33,          // IMP
  ExportFile = 34,          // EXP
  DrawingFile = 35,         // DXF
  FitPairs = 36,            // FIT
  FitApplyRange = 37,       // FIT, the points to transform
  Resection = 38,           // RES
  GridFactor = 39,          // SCF
  ScaleAbout = 40,          // SCL
};

inline constexpr int kFormatHelpRows = 40;

// Row k-1 holds the reminder of format help index k.
extern const std::array<std::string_view, kFormatHelpRows> FormatHelpTable;

// Makes `row` the session's reminder and shows it in reverse video on the row above the
// cursor, unless the command is a repeat or reads from a command file (nothing for
// FormatHelp::None).
void showFormatHelp(Session& s, FormatHelp row);

// The same, for an entry that follows the one just read: the reminder stands on the row of
// that entry when the entry ends before the reminder's column, else on a row of its own.
void showFollowingFormatHelp(Session& s, FormatHelp row);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
