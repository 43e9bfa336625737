// The double-precision mode against the property that matters on grid coordinates: a job run
// on local coordinates and again with every given coordinate shifted far from the origin gives
// the same distances, directions, areas, closures, curve elements and stations, and
// coordinates that differ by exactly the shift. The default single-precision mode does not
// have the property (the test would notice if double precision lost it).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace korvelin::testing {
namespace {

// A grid origin of the size of state-plane coordinates: northings near 500,000 ft, eastings
// near 2,000,000 ft.
constexpr double kShiftNorth = 500000;
constexpr double kShiftEast = 2000000;

struct Given {
  int point;
  double north;
  double east;
};

// The given points of the job, near (1000, 1000): the corners 1 to 4 of a lot.
const std::vector<Given> kGivenPoints = {
    {1, 1000.000, 1000.000},
    {2, 1350.125, 1420.375},
    {3, 1120.550, 1705.810},
    {4, 820.340, 1510.660},
};

// One KWN entry per given point, its coordinates moved by (north, east).
std::string givenPointLines(double north, double east) {
  std::string lines;
  for (const Given& g : kGivenPoints) {
    char line[80];
    std::snprintf(line, sizeof line, "KWN\n%d,%.3f,%.3f\n", g.point, g.north + north,
                  g.east + east);
    lines += line;
  }
  return lines;
}

// The commands of the job after the given points: every one computes from the given points
// or from points computed before it, never from a typed coordinate. Inverses (DAB, DIS, ANG,
// AZM), points located (LZB, LAD, LLN), intersections (PTS, ZBI, ARR, ALI, AZB), a common
// tangent (TAN), the foot of a perpendicular (TOF), a line and an arc divided (DVL, DVA), arcs
// (CPA, ARC), a traverse by angles adjusted by the compass rule and one by azimuths between two
// given points by least squares (TAJ), a listing and an area with an arc (TPR, ARE), a curve
// laid out with stations (HAL), a deed with a curve (MAP), and every point (DSC). Empty lines
// answer the key waits of HAL and DSC.
const std::string kJob = R"(DAB
1,2,2,3,3,4,4,1
LZB
1,5,234.567,1,35,12,45.6
LAD
1,2,6,150.25,47,30,15,1
LLN
1,3,7,123.456
PTS
8,1,3,2,4
ZBI
9,1,1,40,0,0,3,4,10,0,0
ARR
10,1,300,2,280,1
ALI
11,1,650,2,3,2
AZB
12,1,400,3,2,80,0,0,3
TAN
13,1,50,14,3,80,1,1
TOF
15,2,1,3
DVL
1,2,4,16,17,18
CPA
1,10,19,100
ARC
1,10,19,1
DVA
10,1,19,3,20,21
DIS
2,1,3
ANG
1,1,2,3
AZM
2,1,3
TAJ
0,2
1,0,0,0
1,0,0,0
30,90,0,20,412.35/
31,89,59,50,398.77/
32,90,0,5,412.31/
33,89,59,55,398.8
Y
Y
Y
TAJ
2,0
2,4
34,120,0,10,200.03/
35,200,0,0,299.96/
36,172,25,0,149.2
Y
TPR
2,LOT WITH ARC
2,10,-1,19,3,4,2
ARE
2,10,-1,19,3,4,2
HAL
2,ROUTE 9
1000
7,1,2,3,0,500,40,41,42,50

MAP
1,50
1,0,0,0,0,150/
4,200,2,90,0,0,120,1/
1,2,0,0,10,150.03/
1,4,89,59,50,119.98
DSC
1,60

STOP
)";

std::string jobAt(double north, double east) { return givenPointLines(north, east) + kJob; }

std::vector<std::string> rowsOf(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream in(text);
  for (std::string row; std::getline(in, row);)
    rows.push_back(row);
  return rows;
}

// The printed coordinate pairs of a row: "512345.678 N  2012345.678 E" (point lines) or the
// two signed numbers after the point number of a boundary listing; each pair in thousandths,
// north first, and the row with the pairs taken out.
struct CoordinateRow {
  std::vector<std::pair<long long, long long>> pairs;
  std::string rest;
};

long long thousandths(const std::string& number) { return std::llround(std::stod(number) * 1000); }

CoordinateRow coordinatesOf(const std::string& row) {
  // The blanks that pad a number to its field belong to it: a wider number has fewer.
  static const std::regex kPointPair(R"( *([0-9]+\.[0-9]{3}) ([NS]) +([0-9]+\.[0-9]{3}) ([EW]))");
  static const std::regex kListingRow(
      R"(^( *[0-9]+) +(-?[0-9]+\.[0-9]{3}) +(-?[0-9]+\.[0-9]{3})$)");
  CoordinateRow c;
  std::smatch m;
  if (std::regex_match(row, m, kListingRow)) {
    c.pairs.emplace_back(thousandths(m[2]), thousandths(m[3]));
    c.rest = m[1];
    return c;
  }
  std::string rest = row;
  while (std::regex_search(rest, m, kPointPair)) {
    const long long n = thousandths(m[1]) * (m[2] == "S" ? -1 : 1);
    const long long e = thousandths(m[3]) * (m[4] == "W" ? -1 : 1);
    c.pairs.emplace_back(n, e);
    rest = m.prefix().str() + "#" + m.suffix().str();
  }
  c.rest = rest;
  return c;
}

// The rows where the shifted run breaks the property, as "local | shifted": a row may differ
// only in its coordinates, each by exactly the shift, or be the echo of a given point's entry.
std::vector<std::string> translationFaults(const std::string& local, const std::string& shifted) {
  const std::vector<std::string> a = rowsOf(local);
  const std::vector<std::string> b = rowsOf(shifted);
  std::vector<std::string> faults;
  if (a.size() != b.size()) {
    faults.push_back(std::to_string(a.size()) + " rows | " + std::to_string(b.size()) + " rows");
  }
  const auto shiftN = std::llround(kShiftNorth * 1000);
  const auto shiftE = std::llround(kShiftEast * 1000);
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    if (a[i] == b[i]) continue;
    // The echo of a given point's entry holds the coordinates as typed.
    if (a[i].rfind("?", 0) == 0 && b[i].rfind("?", 0) == 0 &&
        givenPointLines(0, 0).find(a[i].substr(1)) != std::string::npos &&
        givenPointLines(kShiftNorth, kShiftEast).find(b[i].substr(1)) != std::string::npos) {
      continue;
    }
    const CoordinateRow ca = coordinatesOf(a[i]);
    const CoordinateRow cb = coordinatesOf(b[i]);
    bool shiftedExactly =
        !ca.pairs.empty() && ca.rest == cb.rest && ca.pairs.size() == cb.pairs.size();
    for (size_t k = 0; shiftedExactly && k < ca.pairs.size(); ++k) {
      shiftedExactly = cb.pairs[k].first - ca.pairs[k].first == shiftN &&
                       cb.pairs[k].second - ca.pairs[k].second == shiftE;
    }
    if (!shiftedExactly) faults.push_back(a[i] + " | " + b[i]);
  }
  return faults;
}

TEST(DoublePrecision, AJobGivesTheSameFiguresOnGridCoordinates) {
  const CurrentScratchFolder folder;  // the job writes its work files
  const std::string local = runSession(jobAt(0, 0), PrecisionMode::Double);
  const std::string shifted = runSession(jobAt(kShiftNorth, kShiftEast), PrecisionMode::Double);
  // Every command of the job computed: nothing was refused or found without a solution.
  for (const char* refusal : {"INVALID", "NO SOLUTION", "UNDEFINED", "NOT FOUND", "Redo"}) {
    EXPECT_EQ(local.find(refusal), std::string::npos) << refusal << " in\n" << local;
  }
  const std::vector<std::string> faults = translationFaults(local, shifted);
  std::string shown;
  for (const std::string& f : faults)
    shown += f + "\n";
  EXPECT_TRUE(faults.empty()) << "rows that differ, local | shifted:\n" << shown;

  // The same job in single precision loses the property (so this test can fail).
  const std::string localSingle = runSession(jobAt(0, 0));
  const std::string shiftedSingle = runSession(jobAt(kShiftNorth, kShiftEast));
  EXPECT_FALSE(translationFaults(localSingle, shiftedSingle).empty());
}

}  // namespace
}  // namespace korvelin::testing
