#pragma once

// The observation file of a survey network, as NET reads it: control, distances, angles,
// azimuths and bearings, sets of directions and levelled height differences, one record a
// line. Reading checks the whole file first: the first line that cannot be used refuses the
// file, and nothing of it is kept.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/angles.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// One measured quantity. A weighted control record gives two (its north and its east).
enum class ObservationKind {
  ControlNorth,  // points[0]; value: north
  ControlEast,   // points[0]; value: east
  Elevation,     // points[0]; value: elevation
  Distance,      // from, to; value: horizontal distance
  Angle,         // at, back, fore; value: clockwise angle, radians
  Azimuth,       // from, to; value: azimuth, radians, 0 up to 2 pi
  Direction,     // at, to; value: the reading, radians; `set`: its set of directions
  Levelling,     // from, to; value: height difference (to minus from)
};

struct Observation {
  ObservationKind kind = ObservationKind::Distance;
  long line = 0;                // the file's line, counted from 1
  std::array<int, 3> points{};  // as the kind says; unused places 0
  double value = 0;             // job unit or radians
  double sd = 0;                // its standard deviation, in the same unit
  int set = -1;                 // Direction: the set, counted from 0
};

// A point held fixed: at the coordinates given, or (none given) where the store holds it.
struct FixedPoint {
  int number = 0;
  std::optional<Point> at;
};

struct FixedElevation {
  int number = 0;
  double elevation = 0;
};

// A set of directions observed at one station, with an orientation of its own.
struct DirectionSet {
  int at = 0;
};

struct ObservationFile {
  std::vector<Observation> observations;  // in the order of the file
  std::vector<FixedPoint> fixedPoints;
  std::vector<FixedElevation> fixedElevations;
  std::vector<DirectionSet> sets;
};

// Why a file is refused: its line and the reason ("RECORD NOT UNDERSTOOD", "NOT A NUMBER",
// "POINT NUMBER", "TOO MANY LINES" past 1,048,576 lines).
struct ObservationRefusal {
  long line = 0;
  std::string reason;
};

struct ObservationReading {
  bool opened = false;  // false: the file could not be opened or read
  std::optional<ObservationRefusal> refusal;
  ObservationFile file;
};

// Reads the file `name` for a store of points 0 to `highestPoint`, calling `safePoint`, when
// given, after each read of a piece.
ObservationReading readObservationFile(const std::string& name, int highestPoint = kHighestPoint,
                                       const std::function<void()>& safePoint = {});
// Reads the text of a whole file, its lines read as the file's are (platform/line_reader.hpp).
ObservationReading readObservationText(std::string_view text, int highestPoint = kHighestPoint);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
