#include "core/plain_number.hpp"
#include "core/template.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "core/fixed_row.hpp"

namespace korvelin {
namespace {

struct LineCase {
  const char* text;
  std::vector<Arg> args;
  const char* expected;
};

void expectLines(const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    SCOPED_TRACE(std::string("template \"") + c.text + "\"");
    std::string out;
    Template(c.text).render(c.args, out);
    EXPECT_EQ(out, c.expected);
  }
}

const double kDiagonal = static_cast<float>(100 * std::sqrt(2.0));  // distance of a 45° course

TEST(Template, FillsFieldsAsTheSurveyorReadsThem) {
  expectLines({
      {"DIST ##=#######.###", {7, 12.5}, "DIST  7=     12.500"},
      {"ARC ###-###", {2, 3}, "ARC   2   3"},
      {"ANGLE ##=###- ##- ##-", {5, 90, 0, 0}, "ANGLE  5= 90   0   0 "},
      {"ANGLE ##=###- ##- ##-", {5, 90, -5, 0}, "ANGLE  5= 90   5-  0 "},
      {"AT PT. ###.", {12}, "AT PT.  12."},
      {"##", {987}, "%987"},
      {"\\    \\", {"STATION"}, "STATIO"},
      {"\\    \\", {"PC"}, "PC    "},
      {"AREA       = ##########.### SQ.FT.   OR ########.### ACRES",
       {43560, 1},
       "AREA       =      43560.000 SQ.FT.   OR        1.000 ACRES"},
  });
}

TEST(Template, PrintsTheResultLinesOfTheCommands) {
  expectLines({
      {"PT ### ########.### ! ########.### !",
       {7, 12.5, "N", 5.25, "W"},
       "PT   7       12.500 N        5.250 W"},
      {"PT ### ########.### ! ########.### !",
       {1000, 12.5, "N", 5.25, "W"},
       "PT %1000       12.500 N        5.250 W"},
      {"####   #### #######.###     #### ### ###       ! ### ### ### !",
       {1, 2, kDiagonal, 45, 0, 0, "N", 45, 0, 0, "E"},
       "   1      2     141.421       45   0   0       N  45   0   0 E"},
      {"####   #### #######.###     #### ### ###       ! ### ### ### !",
       {2, 1, kDiagonal, 225, 0, 0, "S", 45, 0, 0, "W"},
       "   2      1     141.421      225   0   0       S  45   0   0 W"},
      {"PT. ### IS #######.### FT. \\   \\ OF LINE FROM PT. ### TO ###",
       {9, 25.5, "RIGHT", 1, 2},
       "PT.   9 IS      25.500 FT. RIGHT OF LINE FROM PT.   1 TO   2"},
      {"PT. ### IS #######.### FT. \\   \\ OF LINE FROM PT. ### TO ###",
       {9, 25.5, "LEFT", 1, 2},
       "PT.   9 IS      25.500 FT. LEFT  OF LINE FROM PT.   1 TO   2"},
      {"\\    \\  PT. ### #######.### ! #######.### !",
       {"P.C.", 12, 1000.5, "N", 2000.25, "E"},
       "P.C.    PT.  12    1000.500 N    2000.250 E"},
      {"!#### ### ### ! ######.###", {"N", 45, 30, 15, "E", 100.25}, "N  45  30  15 E    100.250"},
      {"#####.###      ### ## ## #######.###",
       {1234.5, 1, 30, 15.5, 50},
       " 1234.500        1 30 16      50.000"},
      {"RADIUS DISCREPANCY ######.### ######.### AT PT. ###.",
       {100.25, 100.5, 12},
       "RADIUS DISCREPANCY    100.250    100.500 AT PT.  12."},
      {"P.C. STA #######.###", {1234.5}, "P.C. STA    1234.500"},
      {"CURVE NO. ###", {3}, "CURVE NO.   3"},
      {"SEGMENT AREA=#######.### SQ.FT.", {12.5}, "SEGMENT AREA=     12.500 SQ.FT."},
      {"LINEAR PRECISION= 1:#######", {5000}, "LINEAR PRECISION= 1:   5000"},
  });
}

TEST(Template, CopiesOnlyCharactersThatFormNoField) {
  expectLines({
      {"SQ.FT.", {}, "SQ.FT."},
      {"A-B (##)", {5}, "A-B ( 5)"},
      {"!!", {"", "NORTH"}, " N"},
      {"\\ x\\ ##", {5}, "\\ x\\  5"},
      {".## #.", {0.5, 7}, ".50 7."},
  });
}

TEST(Template, StopsAtTheNextFieldOrRestartsForMoreValues) {
  expectLines({
      {"AREA       = ##########.### SQ.FT.   OR ########.### ACRES",
       {43560},
       "AREA       =      43560.000 SQ.FT.   OR "},
      {"DIST ##=#######.###", {}, "DIST "},
      {"ARC ###-###", {2, 3, 4}, "ARC   2   3ARC   4 "},
      {"DIST ##=#######.###", {7, 12.5, 8, 3}, "DIST  7=     12.500DIST  8=      3.000"},
      {"! ", {"A", "B", "C"}, "A B C "},
  });
}

TEST(Template, AppendsToTheCallersLineAndCanBeReused) {
  const Template point("PT ###");
  std::string out = "> ";
  point.render(std::vector<Arg>{4}, out);
  point.render(std::vector<Arg>{56}, out);
  EXPECT_EQ(out, "> PT   4PT  56");
  EXPECT_EQ(point({789}), "PT 789");
}

struct NumberCase {
  const char* field;
  double value;
  const char* expected;
};

TEST(Template, RoundsSignsAndWidensNumericFields) {
  const NumberCase cases[] = {
      // Halves go away from zero, judged on the exact stored value.
      {"#.###", 2.0625, "2.063"},
      {"#.##", 0.125, "0.13"},
      {"#", 0.5, "1"},
      {"##", 2.5, " 3"},
      {"##", -2.5, "-3"},
      {"###", 29.5, " 30"},
      {"#.###", 1.0005, "1.000"},  // stored as 1.000499999...
      {"#.###", 1.0015, "1.002"},  // stored as 1.001500000...01
      {"#.##", 2.675, "2.67"},
      {"#.##########################", 0.1, "0.10000000000000000555111512"},
      {"####.##", 0.1F, "   0.10"},
      {"#.####", 0.0625, "0.0625"},
      {"#.###", 0.0012, "0.001"},
      {"#.###", -0.0015, "-.002"},
      {".######", 0.00004, ".000040"},
      {"#######.###", 12345.6789F, "  12345.679"},
      // Carries into a new digit, widening a full field.
      {"#.###", 0.9996, "1.000"},
      {"#.###", 9.9996, "%10.000"},
      // The 0 before the point, and the leading sign's position.
      {"#.##", -0.125, "-.13"},
      {"##.##", -0.125, "-0.13"},
      {"#.##-", -0.125, "0.13-"},
      {".##", 0.5, ".50"},
      {".##", -0.5, "%-.50"},
      {"##", 0, " 0"},
      {"###", -12, "-12"},
      {"##", -12, "%-12"},
      {"###-", -12, " 12-"},
      {"###-", 12, " 12 "},
      {"##+", 5, " 5+"},
      {"##+", -5, " 5-"},
      {"##+", 0, " 0+"},
      // A value that rounds to zero has no sign.
      {"#.###", -0.0004, "0.000"},
      {"#.###-", -0.0004, "0.000 "},
      {"#", -0.0, "0"},
      {"##", -0.4, " 0"},
      // Whole fields of three and four positions, at the edges of what they hold.
      {"####", 9999.4, "9999"},
      {"####", 9999.5, "%10000"},
      {"###", 999.5, "%1000"},
      {"###", 0.49999999999999994, "  0"},
      {"####", 12.5, "  13"},
      {"###", -0.0, "  0"},
      {"####.", 5, "   5."},
      {"###+", 5, "  5+"},
      {"####-", 7, "   7 "},
      {"####-", -7, "   7-"},
      // Extremes of the double range.
      {"##", 1e20, "%100000000000000000000"},
      {"#.###", 1e-300, "0.000"},
      {"#.###", std::numeric_limits<double>::denorm_min(), "0.000"},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(std::string("field \"") + c.field + "\" value " + std::to_string(c.value));
    EXPECT_EQ(Template(c.field)({c.value}), c.expected);
    // Two values for the one field take two passes over the template, piece by piece: the
    // same text twice.
    EXPECT_EQ(Template(c.field)({c.value, c.value}), std::string(c.expected) + c.expected);
  }
}

TEST(Template, NonFiniteNumberAppendsNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Template dist("DIST ##=#######.###");
  for (const double bad : {nan, inf, -inf}) {
    SCOPED_TRACE(bad);
    std::string out = "kept";
    EXPECT_THROW(dist.render(std::vector<Arg>{bad, 1}, out), ArithmeticFault);
    EXPECT_THROW(dist.render(std::vector<Arg>{7, bad}, out), ArithmeticFault);
    EXPECT_THROW(dist.render(std::vector<Arg>{7, 1, 8, bad}, out), ArithmeticFault);
    EXPECT_EQ(out, "kept");
  }
}

// A row laid out by the compiler gives the text of the same template made at run time, in the
// usual case and whenever a value sends it to the general rendering.
TEST(FixedRow, WritesWhatTheTemplateWrites) {
  constexpr const char kText[] = "PT #### ###.### ! \\   \\ ###-/.##";
  using Row = FixedRow<"PT #### ###.### ! \\   \\ ###-/.##">;
  const Template general(kText);
  const struct {
    double number;
    double distance;
    const char* letter;
    const char* text;
    double angle;
    double fraction;
  } cases[] = {
      {12, 3.25, "N", "ABCD", 7, 0.5},           // the usual case
      {0, 0, "", "", 0, 0},                      // zeros and empty texts
      {9999.5, 3.25, "S", "AB", 7, 0.25},        // a point number wider than its field
      {-4, -0.0005, "N", "ABC", -7, 0.125},      // signs, and a value rounding to zero
      {41, 999.9996, "E", "ABCDEF", 1000, 0.5},  // carries that widen full fields
      {41, 2.0625, "W", "A", 29.5, -0.005},      // exact ties
      {1e20, 1e-300, "N", "X", 0.49999999999999994, 1e3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::string fixed = "kept ";
    Row::render(fixed, c.number, c.distance, c.letter, c.text, c.angle, c.fraction);
    std::string expected = "kept ";
    general.render(std::vector<Arg>{c.number, c.distance, c.letter, c.text, c.angle, c.fraction},
                   expected);
    EXPECT_EQ(fixed, expected);
  }
  std::string out = "kept";
  EXPECT_THROW(Row::render(out, 1, std::nan(""), "N", "", 2, 0.5), ArithmeticFault);
  EXPECT_EQ(out, "kept");
}

TEST(Template, ValueOfTheWrongKindIsACallingFault) {
  const struct {
    const char* text;
    std::vector<Arg> args;
  } cases[] = {
      {"PT ###", {"N"}},
      {"PT ### !", {7, 8}},
      {"\\  \\ ###", {3, 4}},
      {"SQ.FT.", {1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string out = "kept";
    EXPECT_THROW(Template(c.text).render(c.args, out), std::invalid_argument);
    EXPECT_EQ(out, "kept");
  }
}

struct PlainCase {
  double value;
  Precision precision;
  const char* expected;
};

TEST(PlainNumber, PrintsShortestFormWithinTheSignificantDigits) {
  constexpr auto S = Precision::Single;
  constexpr auto D = Precision::Double;
  const PlainCase cases[] = {
      {12.5, D, " 12.5 "},
      {-0.25, D, "-.25 "},
      {500, D, " 500 "},
      {1, D, " 1 "},
      {1, S, " 1 "},
      {-12.5F, S, "-12.5 "},
      {0.1F, D, " .1000000014901161 "},
      {0.1F, S, " .1 "},
      {123456.7F, S, " 123456.7 "},
      {1.0F / 3, S, " .3333333 "},
      {1.0 / 3, D, " .3333333333333333 "},
      {2.0 / 3, D, " .6666666666666666 "},  // stored as .666...6663
      {0.1 + 0.2, D, " .3 "},
      {0.00123, S, " .00123 "},
      // Halves away from zero, also where the carry leaves the fixed form.
      {1234568.5, S, " 1234569 "},
      {1234567890123456.5, D, " 1234567890123457 "},
      {9999999.5, S, " 1E+07 "},
      // Where the fixed form ends.
      {1234567, S, " 1234567 "},
      {12345678, S, " 1.234568E+07 "},
      {1e7, S, " 1E+07 "},
      {1e15, D, " 1000000000000000 "},
      {1e16, D, " 1E+16 "},
      {1e-7, S, " .0000001 "},
      {1e-8, S, " 1E-08 "},
      {0.001234567, S, " 1.234567E-03 "},
      {1.5e-10, S, " 1.5E-10 "},
      {-1.5e-10, S, "-1.5E-10 "},
      {1.5e-10, D, " .00000000015 "},
      {1e-16, D, " .0000000000000001 "},
      {1e-17, D, " 1E-17 "},
      {1e100, D, " 1E+100 "},
      {1e-300, D, " 1E-300 "},
      {DBL_MAX, D, " 1.797693134862316E+308 "},
      {std::numeric_limits<double>::denorm_min(), D, " 5E-324 "},
      // Zero of either sign.
      {0, S, " 0 "},
      {-0.0, D, " 0 "},
  };
  for (const PlainCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.value));
    EXPECT_EQ(plainNumber(c.value, c.precision), c.expected);
  }
}

TEST(PlainNumber, AppendsToTheCallersLine) {
  std::string out = "X";
  appendPlainNumber(out, 12.5, Precision::Single);
  appendPlainNumber(out, -3, Precision::Double);
  EXPECT_EQ(out, "X 12.5 -3 ");
}

TEST(PlainNumber, NonFiniteAppendsNothing) {
  for (const double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity()}) {
    for (const Precision precision : {Precision::Single, Precision::Double}) {
      std::string out = "kept";
      EXPECT_THROW(appendPlainNumber(out, bad, precision), ArithmeticFault);
      EXPECT_EQ(out, "kept");
    }
  }
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

// The reference: the exact decimal expansion of the double (printf prints every binary place
// exactly), rounded half away from zero by hand.
std::string referenceRounded(double magnitude, int decimals) {
  std::vector<char> exact(1500);
  std::snprintf(exact.data(), exact.size(), "%.1100f", magnitude);
  std::string digits(exact.data());
  const size_t dot = digits.find('.');
  std::string kept = digits.substr(0, dot) + digits.substr(dot + 1, decimals);
  if (digits[dot + 1 + decimals] >= '5') {
    int i = static_cast<int>(kept.size()) - 1;
    while (i >= 0 && kept[i] == '9')
      kept[i--] = '0';
    if (i < 0) {
      kept.insert(kept.begin(), '1');
    } else {
      ++kept[i];
    }
  }
  const std::string whole = kept.substr(0, kept.size() - decimals);
  return decimals == 0 ? whole : whole + "." + kept.substr(kept.size() - decimals);
}

TEST(TemplateNumbers, AgreeWithTheExactExpansionRoundedHalfAwayFromZero) {
  std::mt19937_64 random(20261222);
  std::vector<double> values = {0.0005, 1.0005, 2.0625, 0.125, 6517.8125, 999.9995, 0.9995,
                                1E15 - 0.5, 123456789.0625, 1E-12, 7.0,
                                // exact ties where doubles lie further apart than the last place
                                8796093022208.0625, 39906781267333.515625};
  for (int i = 0; i < 4000; ++i) {
    // Single-precision values (many exact ties at three places) and doubles over many scales.
    const double scale = std::pow(10.0, static_cast<int>(random() % 18) - 4);
    const double v = std::uniform_real_distribution<double>(0, 10)(random) * scale;
    values.push_back(v);
    values.push_back(static_cast<float>(v));
  }
  const Template fields[] = {Template("####################"), Template("##################.#"),
                             Template("#################.##"), Template("################.###"),
                             Template("###############.####"), Template("##############.#####")};
  // Fields of up to 19 positions with up to 3 places are written straight from the digits;
  // the wider ones above go through the general conversion.
  const Template narrow[] = {Template("###############"), Template("#############.#"),
                             Template("############.##"), Template("###########.###")};
  // Fields of one position before the point: a wider number shows all its digits after "%".
  const Template tiny[] = {Template("#"), Template("#.#"), Template("#.##"), Template("#.###")};
  for (double v : values) {
    for (int d = 0; d <= 3; ++d) {
      const std::string digits = referenceRounded(v, d);
      const bool wider = digits.find('.') > 1 && digits.size() > 1;
      ASSERT_EQ(tiny[d]({v}), (wider ? "%" : "") + digits) << v << " places " << d;
    }
    for (int d = 0; d <= 5; ++d) {
      std::string expected = referenceRounded(v, d);
      if (expected.size() > 20) continue;  // an overflowing field, tested on its own above
      expected.insert(0, 20 - expected.size(), ' ');
      ASSERT_EQ(fields[d]({v}), expected) << v << " places " << d;
      if (d > 3 || expected.compare(0, 6, "      ") != 0) continue;
      const std::string positive = expected.substr(5);
      ASSERT_EQ(narrow[d]({v}), positive) << v << " places " << d;
      // The sign takes the blank before the digits, unless the value rounds to zero.
      std::string negative = positive;
      if (negative.find_first_not_of(" 0.") != std::string::npos)
        negative[negative.find_first_not_of(' ') - 1] = '-';
      ASSERT_EQ(narrow[d]({-v}), negative) << -v << " places " << d;
    }
  }
}

}  // namespace
}  // namespace korvelin
