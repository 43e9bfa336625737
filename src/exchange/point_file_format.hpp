#pragma once

// The formats of a point file as field and office software write them: the order of the
// fields point number (P), north (N), east (E), elevation (Z) and description (D) on a line.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid_ground.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

enum class PointField { P, N, E, Z, D };
inline constexpr int kPointFields = 5;

// Where each field stands on a line, counted from 0; -1 when the file has no such field.
struct PointFileLayout {
  std::array<int, kPointFields> column{-1, -1, -1, -1, -1};
  // Further description columns (a code and its description), joined to the first with a
  // blank, in the order they stand.
  std::vector<int> moreDescriptions;

  int operator[](PointField f) const { return column[static_cast<int>(f)]; }
  bool has(PointField f) const { return (*this)[f] >= 0; }
  // The letters of the fields in the order they stand on a line, e.g. "PENZD".
  std::string order() const;
  // The one of the four formats nearest to this layout: north before east or after it, with
  // elevation and description or without.
  std::string_view nearestFormat() const;
  bool operator==(const PointFileLayout&) const = default;
};

// The layout of one of the formats PNEZD, PENZD, PNE and PEN (any case); an empty answer
// means PNEZD. nullopt for any other answer.
std::optional<PointFileLayout> pointFileFormat(std::string_view answer);

// A format answer: the format and the unit of the file's coordinates and elevations.
struct PointFileChoice {
  PointFileLayout layout;
  FileUnit unit = FileUnit::JobFoot;
};

// A format answer, "PNEZD" or "PNEZD,M": a format as pointFileFormat reads it and, after a
// comma, the letter of the file's unit (fileUnitOf). nullopt for an unknown format or letter.
std::optional<PointFileChoice> pointFileChoice(std::string_view answer);

// The format question of IMP and EXP, "FORMAT (PNEZD,PENZD,PNE,PEN)? ": one whole line, asked
// again at the keyboard until it names a format and unit; from a command file the rest of the
// line (or the next line), echoed, and a wrong one gives INVALID DATA (nullopt: the command
// ends).
std::optional<PointFileChoice> readPointFileFormat(Session& s);

// What a header's column may name: one of the fields, or latitude or longitude.
enum class HeaderName { Field, Degrees };
struct HeaderColumn {
  HeaderName kind = HeaderName::Field;
  PointField field = PointField::P;
};

// The column a header's field names (Point, PT, Point ID, Name...; Northing, N, Y; Easting,
// E, X; Elevation, Z, H...; Description, Code, Feature code...; Latitude, Longitude), compared
// without case, blanks, "_", "-" and "."; nullopt for any other text.
std::optional<HeaderColumn> headerColumn(std::string_view name);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
