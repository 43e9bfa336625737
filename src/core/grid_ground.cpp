#include "core/grid_ground.hpp"

#include <cctype>
#include <cstdint>
#include <numeric>

namespace korvelin {

namespace {

// The metres in one unit as a fraction of whole numbers: the international foot is
// 0.3048 = 381/1250 m, the US survey foot 1200/3937 m.
struct MetresPer {
  std::int64_t numerator;
  std::int64_t denominator;
};

MetresPer metresPer(FileUnit unit, Foot job) {
  switch (unit) {
    case FileUnit::Metres:
      return {1, 1};
    case FileUnit::UsSurveyFeet:
      return {1200, 3937};
    case FileUnit::InternationalFeet:
      return {381, 1250};
    case FileUnit::JobFoot:
      break;
  }
  return metresPer(job == Foot::UsSurvey ? FileUnit::UsSurveyFeet : FileUnit::InternationalFeet,
                   job);
}

}  // namespace

std::optional<double> elevationFactor(double elevation, double geoidHeight) {
  const double below = kEarthRadiusFeet + elevation + geoidHeight;
  if (!(below > 0)) return std::nullopt;
  return kEarthRadiusFeet / below;
}

std::optional<FileUnit> fileUnitOf(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'F':
      return FileUnit::JobFoot;
    case 'M':
      return FileUnit::Metres;
    case 'U':
      return FileUnit::UsSurveyFeet;
    case 'I':
      return FileUnit::InternationalFeet;
    default:
      return std::nullopt;
  }
}

LengthConversion fileToJob(FileUnit unit, Foot job) {
  // length in the file's unit x (its metres per unit) / (the job foot's metres per foot).
  const MetresPer from = metresPer(unit, job);
  const MetresPer to = metresPer(FileUnit::JobFoot, job);
  std::int64_t numerator = from.numerator * to.denominator;
  std::int64_t denominator = from.denominator * to.numerator;
  const std::int64_t common = std::gcd(numerator, denominator);
  numerator /= common;
  denominator /= common;
  return {static_cast<double>(numerator), static_cast<double>(denominator)};
}

}  // namespace korvelin
