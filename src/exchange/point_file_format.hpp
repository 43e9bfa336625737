#pragma once

// The formats of a point file as field and office software write them: the order of the
// fields point number (P), north (N), east (E), elevation (Z) and description (D) on a line.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

class Session;

enum class PointField { P, N, E, Z, D };
inline constexpr int kPointFields = 5;

// Where each field stands on a line, counted from 0; -1 when the file has no such field.
struct PointFileLayout {
  std::array<int, kPointFields> column{-1, -1, -1, -1, -1};

  int operator[](PointField f) const { return column[static_cast<int>(f)]; }
  bool has(PointField f) const { return (*this)[f] >= 0; }
  // The letters of the fields in the order they stand on a line, e.g. "PENZD".
  std::string order() const;
};

// The layout of one of the formats PNEZD, PENZD, PNE and PEN (any case); an empty answer
// means PNEZD. nullopt for any other answer.
std::optional<PointFileLayout> pointFileFormat(std::string_view answer);

// The format question of IMP and EXP, "FORMAT (PNEZD,PENZD,PNE,PEN)? ": one item, asked again
// at the keyboard until it names a format; from a command file the next item, echoed, and a
// wrong one gives INVALID DATA (nullopt: the command ends).
std::optional<PointFileLayout> readPointFileFormat(Session& s);

// The field a header names (Point or PT; Northing, North, N or Y; Easting, East, E or X;
// Elevation, Elev, Z or H; Description, Desc, D or Code; any case, blanks around ignored).
std::optional<PointField> headerField(std::string_view name);

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
