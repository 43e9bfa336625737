#pragma once

// Grid and ground: the elevation factor and the combined factor that take a distance between
// grid coordinates to the ground, and the lengths of the two feet and the metre that point
// files are written in. Worked in double precision whatever the kept precision: a factor's
// eighth decimal matters at state-plane magnitudes.

#include <optional>

namespace korvelin {

// The mean radius of the earth surveying texts use for the elevation factor, in feet.
inline constexpr double kEarthRadiusFeet = 20'906'000;

// The largest grid scale factor SCF takes; a projection's factor is never far from 1.
inline constexpr double kLargestGridFactor = 2;

// R / (R + elevation + geoid height), the lengths in feet; nullopt when the sum is not a
// positive length (a point at or below the earth's centre).
std::optional<double> elevationFactor(double elevation, double geoidHeight);

// The foot a job is measured in (--foot): the international foot is 0.3048 m exactly, the US
// survey foot 1200/3937 m.
enum class Foot { International, UsSurvey };

// The unit of a point file's coordinates and elevations: the job's own foot, or one named.
enum class FileUnit { JobFoot, Metres, UsSurveyFeet, InternationalFeet };

// The unit a letter names: F (or none) the job's foot, M metres, U US survey feet, I
// international feet, in either case; nullopt for any other letter.
std::optional<FileUnit> fileUnitOf(char letter);

// A length conversion made exactly as the units are defined: a length times `numerator`,
// divided by `denominator`, both whole numbers a double holds exactly.
struct LengthConversion {
  double numerator = 1;
  double denominator = 1;

  double operator()(double length) const { return length * numerator / denominator; }
  bool identity() const { return numerator == denominator; }
  LengthConversion inverse() const { return {denominator, numerator}; }
};

// From a file's unit to the job's foot (identity when they are the same unit).
LengthConversion fileToJob(FileUnit unit, Foot job);

}  // namespace korvelin
