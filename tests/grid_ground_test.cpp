// Grid and ground: the elevation and combined factors, the exact conversions between metres
// and the two feet, the unit letter of a point-file format answer, and the double-precision
// reading of an entry that SCF and SCL rely on.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "core/data_entry_parser.hpp"
#include "core/grid_ground.hpp"
#include "core/registers.hpp"
#include "exchange/point_file_format.hpp"

namespace korvelin {
namespace {

// NGS publishes the grid scale factor 0.99992783 for a New Mexico mark. At elevation 5000 ft
// and geoid height -80 ft, by hand: EF = 20906000 / (20906000 + 5000 - 80) = 20906000 /
// 20910920 = 0.9997647162, CF = 0.99992783 x 0.9997647162 = 0.9996925632.
TEST(GridGround, ElevationAndCombinedFactorOfAnNgsMark) {
  const std::optional<double> ef = elevationFactor(5000, -80);
  ASSERT_TRUE(ef);
  EXPECT_NEAR(*ef, 0.9997647162, 5e-11);
  EXPECT_NEAR(0.99992783 * *ef, 0.9996925632, 5e-11);
  EXPECT_DOUBLE_EQ(*elevationFactor(0, 0), 1);
  // At or below the earth's centre there is no factor.
  EXPECT_FALSE(elevationFactor(-kEarthRadiusFeet, 0));
  EXPECT_FALSE(elevationFactor(-kEarthRadiusFeet, -1));
}

// E 452489.852 m: / 0.3048 = 1484546.7585 international ft; x 3937 / 1200 = 1484543.7894 US
// survey ft. 1000 US survey ft = 1000 x 1200/3937 / 0.3048 = 1000.0020000040 international ft.
TEST(GridGround, ConversionsAreMadeAsTheUnitsAreDefined) {
  struct Case {
    FileUnit unit;
    Foot job;
    double numerator, denominator;  // the fraction in lowest terms
    double length, converted, tolerance;
  };
  const Case cases[] = {
      {FileUnit::Metres, Foot::International, 1250, 381, 452489.852, 1484546.7585, 5e-5},
      {FileUnit::Metres, Foot::UsSurvey, 3937, 1200, 452489.852, 1484543.7894, 5e-5},
      {FileUnit::UsSurveyFeet, Foot::International, 500000, 499999, 1000, 1000.0020000040, 5e-10},
      {FileUnit::InternationalFeet, Foot::UsSurvey, 499999, 500000, 1484546.7585301837,
       1484543.7894366668, 5e-9},
      {FileUnit::JobFoot, Foot::International, 1, 1, 1234.5, 1234.5, 0},
      {FileUnit::JobFoot, Foot::UsSurvey, 1, 1, 1234.5, 1234.5, 0},
      {FileUnit::InternationalFeet, Foot::International, 1, 1, 1234.5, 1234.5, 0},
      {FileUnit::UsSurveyFeet, Foot::UsSurvey, 1, 1, 1234.5, 1234.5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    const LengthConversion toJob = fileToJob(c.unit, c.job);
    EXPECT_EQ(toJob.numerator, c.numerator);
    EXPECT_EQ(toJob.denominator, c.denominator);
    EXPECT_EQ(toJob.identity(), c.numerator == 1);
    EXPECT_NEAR(toJob(c.length), c.converted, c.tolerance);
    // And back, as EXP writes a file in that unit: the file's value to far below 0.0001.
    EXPECT_NEAR(toJob.inverse()(toJob(c.length)), c.length, 1e-9);
  }
}

TEST(GridGround, TheUnitOfAFormatAnswer) {
  struct Case {
    const char* answer;
    std::optional<FileUnit> unit;  // nullopt: the answer is refused
    const char* order = "PNEZD";
  };
  const Case cases[] = {
      {"PNEZD", FileUnit::JobFoot},
      {"", FileUnit::JobFoot},
      {"PNEZD,M", FileUnit::Metres},
      {"pen , u", FileUnit::UsSurveyFeet, "PEN"},
      {"PENZD,i", FileUnit::InternationalFeet, "PENZD"},
      {"PNE,F", FileUnit::JobFoot, "PNE"},
      {",M", FileUnit::Metres},
      {"PNEZD,", std::nullopt},
      {"PNEZD,X", std::nullopt},
      {"PNEZD,MM", std::nullopt},
      {"PNEZD,M,1", std::nullopt},
      {"PNZ,M", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const std::optional<PointFileChoice> choice = pointFileChoice(c.answer);
    ASSERT_EQ(choice.has_value(), c.unit.has_value());
    if (!choice) continue;
    EXPECT_EQ(choice->unit, *c.unit);
    EXPECT_EQ(choice->layout.order(), c.order);
  }
}

// A factor typed as 1.000125 is 1.00012505 in single precision (an error of 5E-8, 0.1 ft at
// 2,000,000 ft); the double reading keeps the digits typed, register references included.
TEST(GridGround, AnEntryReadInDoubleKeepsTheTypedDigits) {
  Registers registers;
  registers.setDistance(1, 2.5F);
  registers.setAngle(2, 0.99992783);
  PreciseEntryValues precise{};
  const EntryLine read =
      parseEntryLineInDouble("1,2,-D1,A2,1.000125,0.99992783,C1.5/", registers, precise, 0);
  ASSERT_EQ(read.count, 9);
  EXPECT_TRUE(read.repeat);
  EXPECT_EQ(precise[3], -2.5);
  EXPECT_EQ(precise[4], 0.99992783);
  EXPECT_EQ(precise[7], 1.000125);
  EXPECT_EQ(precise[8], 0.99992783);
  EXPECT_EQ(precise[9], -1.5);
}

}  // namespace
}  // namespace korvelin
