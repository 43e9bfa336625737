// The network adjustment's own parts: the observation-file reader (every record, every
// refusal, bad input of every size) and the selected inverse against a dense inverse.

#include <gtest/gtest.h>

#include <Eigen/Dense>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>
#include <cmath>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "adjust/observations.hpp"
#include "adjust/selected_inverse.hpp"
#include "core/point_store.hpp"
#include "loop/program.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace {

using korvelin::ObservationKind;
using korvelin::ObservationReading;
using korvelin::readObservationText;

constexpr double kSecond = std::numbers::pi / 180 / 3600;
constexpr double kDegree = std::numbers::pi / 180;

struct RefusalCase {
  const char* text;
  long line;
  const char* reason;
};

TEST(ObservationFile, RefusesWithTheLineAndTheReason) {
  std::string tenThousandFields = "D 1 2";
  for (int k = 0; k < 10000; ++k)
    tenThousandFields += " 1";
  const std::string binary("\x01\xff\x00\x7f garbage\n", 13);
  const std::vector<RefusalCase> cases = {
      {"C 1 0 0\nX 1 2\n", 2, "RECORD NOT UNDERSTOOD"},
      {"D 1 2 1O0\n", 1, "NOT A NUMBER"},
      {"D 1 1201 100\n", 1, "POINT NUMBER"},
      {"D -1 2 100\n", 1, "POINT NUMBER"},
      {"D 1 2 -5\n", 1, "RECORD NOT UNDERSTOOD"},  // a negative distance
      {"D 1 2 0\n", 1, "RECORD NOT UNDERSTOOD"},   // no distance at all
      {"D 2 2 5\n", 1, "RECORD NOT UNDERSTOOD"},   // a point observed to itself
      {"A 1 2 1 10-00-00\n", 1, "RECORD NOT UNDERSTOOD"},
      {"A 1 2 3 400-00-00\n", 1, "RECORD NOT UNDERSTOOD"},
      {"A 1 2 3 10-60-00\n", 1, "RECORD NOT UNDERSTOOD"},
      {"A 1 2 3 -10-00-00\n", 1, "NOT A NUMBER"},  // a minus for azimuths only
      {"A 1 2 3 10.5\n", 1, "NOT A NUMBER"},
      {"B 1 2 N95-00-00E\n", 1, "RECORD NOT UNDERSTOOD"},
      {"B 1 2 X45-00-00E\n", 1, "NOT A NUMBER"},
      {"D 1 2 100 0\n", 1, "RECORD NOT UNDERSTOOD"},  // a standard deviation of 0
      {"D 1 2 100 1E400\n", 1, "NOT A NUMBER"},
      {"C 1 0 0\nC 1 5 5\n", 2, "RECORD NOT UNDERSTOOD"},  // control given twice
      {"E 1 10\nE 1 10 0.01\n", 2, "RECORD NOT UNDERSTOOD"},
      {"C 1 0 0 0.01\n", 1, "RECORD NOT UNDERSTOOD"},  // one standard deviation of two
      {"C 1 1E10 0\n", 1, "RECORD NOT UNDERSTOOD"},
      {"DN 2 0-00-00\n", 1, "RECORD NOT UNDERSTOOD"},  // a direction outside a set
      {"DB 1\nDN 2 0-00-00\nDB 3\n", 3, "RECORD NOT UNDERSTOOD"},
      {"DB 1\nDE\n", 2, "RECORD NOT UNDERSTOOD"},  // a set without directions
      {"DB 1\nDN 1 0-00-00\n", 2, "RECORD NOT UNDERSTOOD"},
      {"C 1 0 0\nDB 1\nDN 2 0-00-00\n", 2, "RECORD NOT UNDERSTOOD"},  // never closed
      {"DB 1\nD 1 2 100\nDE\n", 2, "RECORD NOT UNDERSTOOD"},
      {".SIGMA X 5\n", 1, "RECORD NOT UNDERSTOOD"},
      {".SIGMA D 0.01\n", 1, "RECORD NOT UNDERSTOOD"},
      {".SIGMA A -5\n", 1, "RECORD NOT UNDERSTOOD"},
      {"C 1 0 0 0.01 0.01 7\n", 1, "RECORD NOT UNDERSTOOD"},
      {binary.c_str(), 1, "RECORD NOT UNDERSTOOD"},
  };
  for (const RefusalCase& c : cases) {
    const ObservationReading r = readObservationText(c.text);
    ASSERT_TRUE(r.refusal) << c.text;
    EXPECT_EQ(r.refusal->line, c.line) << c.text;
    EXPECT_EQ(r.refusal->reason, c.reason) << c.text;
    EXPECT_TRUE(r.file.observations.empty()) << c.text;  // all or nothing
  }
  // Texts with a NUL or longer than a record can be.
  const std::vector<std::pair<std::string, std::string>> texts = {
      {binary, "RECORD NOT UNDERSTOOD"},
      {tenThousandFields, "RECORD NOT UNDERSTOOD"},
      {std::string(5000, 'x'), "RECORD NOT UNDERSTOOD"},
      {std::string("C 1 0 0\0\n", 9), "NOT A NUMBER"},
  };
  for (const auto& [text, reason] : texts) {
    const ObservationReading r = readObservationText(text);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->line, 1);
    EXPECT_EQ(r.refusal->reason, reason);
  }
}

TEST(ObservationFile, ReadsEveryRecord) {
  const ObservationReading r = readObservationText(
      "# a comment line\r\n"
      "C 1 1000 2000   # held fixed\r\n"
      "C 2\n"
      "C 3,500.5,600.25,0.02,0.03\n"
      "E 1 100\n"
      "E 4 101.5 0.004\n"
      "D 1 3 1000\n"
      ".SIGMA D 0.02 10\n"
      "d\t1\t3\t1000\n"
      "D 1 3 1000 0.5\n"
      "A 1 2 3 90-00-05.5\n"
      "B 1 3 N45-30-00E\n"
      "B 1 3 S45-30-00E\n"
      "B 1 3 S45-30-00W 2\n"
      "B 1 3 N45-30-00W\n"
      "B 1 3 -10-00-00\n"
      ".SIGMA DN 3\n"
      "DB 1\n"
      "DN 2 0-00-00\n"
      "DN 3 359-59-59.9 1.5\n"
      "DE\n"
      "L 1 4 1.5\n"
      ".SIGMA L 0.001\n"
      "L 4 1 -1.5\n"
      "\n"
      "   \n");
  ASSERT_FALSE(r.refusal) << r.refusal->line << r.refusal->reason;
  const auto& f = r.file;
  ASSERT_EQ(f.fixedPoints.size(), 2U);
  EXPECT_EQ(f.fixedPoints[0].number, 1);
  EXPECT_DOUBLE_EQ(f.fixedPoints[0].at->east, 2000);
  EXPECT_FALSE(f.fixedPoints[1].at);
  ASSERT_EQ(f.fixedElevations.size(), 1U);
  EXPECT_DOUBLE_EQ(f.fixedElevations[0].elevation, 100);
  ASSERT_EQ(f.sets.size(), 1U);
  EXPECT_EQ(f.sets[0].at, 1);

  struct Expected {
    ObservationKind kind;
    long line;
    double value;
    double sd;
  };
  const std::vector<Expected> expected = {
      {ObservationKind::ControlNorth, 4, 500.5, 0.02},
      {ObservationKind::ControlEast, 4, 600.25, 0.03},
      {ObservationKind::Elevation, 6, 101.5, 0.004},
      // The default 0.01 + 5 ppm, then 0.02 + 10 ppm, then the one given.
      {ObservationKind::Distance, 7, 1000, std::hypot(0.01, 0.005)},
      {ObservationKind::Distance, 9, 1000, std::hypot(0.02, 0.01)},
      {ObservationKind::Distance, 10, 1000, 0.5},
      {ObservationKind::Angle, 11, (90 + 5.5 / 3600) * kDegree, 5 * kSecond},
      {ObservationKind::Azimuth, 12, 45.5 * kDegree, 5 * kSecond},
      {ObservationKind::Azimuth, 13, 134.5 * kDegree, 5 * kSecond},
      {ObservationKind::Azimuth, 14, 225.5 * kDegree, 2 * kSecond},
      {ObservationKind::Azimuth, 15, 314.5 * kDegree, 5 * kSecond},
      {ObservationKind::Azimuth, 16, 350 * kDegree, 5 * kSecond},
      {ObservationKind::Direction, 19, 0, 3 * kSecond},
      {ObservationKind::Direction, 20, (360 - 0.1 / 3600) * kDegree, 1.5 * kSecond},
      {ObservationKind::Levelling, 22, 1.5, 0.005},
      {ObservationKind::Levelling, 24, -1.5, 0.001},
  };
  ASSERT_EQ(f.observations.size(), expected.size());
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const auto& o = f.observations[k];
    EXPECT_EQ(o.kind, expected[k].kind) << k;
    EXPECT_EQ(o.line, expected[k].line) << k;
    EXPECT_NEAR(o.value, expected[k].value, 1E-12 * std::max(1.0, std::fabs(o.value))) << k;
    EXPECT_NEAR(o.sd, expected[k].sd, 1E-15) << k;
  }
  EXPECT_EQ(f.observations[12].set, 0);
  EXPECT_EQ(f.observations[13].points[1], 3);
}

// Point numbers are the store's: a whole number from 0 to the store's highest, halves rounded
// away from zero.
TEST(ObservationFile, PointNumbersAreTheStores) {
  const std::string top = std::to_string(korvelin::kHighestPoint);
  const auto ok = readObservationText("D 0 " + top + " 10\nD 1.5 3 10\n");
  ASSERT_FALSE(ok.refusal);
  EXPECT_EQ(ok.file.observations[0].points[1], korvelin::kHighestPoint);
  EXPECT_EQ(ok.file.observations[1].points[0], 2);
  const auto beyond =
      readObservationText("D 1 " + std::to_string(korvelin::kHighestPoint + 1) + " 10\n");
  ASSERT_TRUE(beyond.refusal);
  EXPECT_EQ(beyond.refusal->reason, "POINT NUMBER");
  // A larger store (--points=N) takes its own numbers, and refuses the next.
  const auto big = readObservationText("D 1 9999 10\n", korvelin::kLargestHighestPoint);
  ASSERT_FALSE(big.refusal);
  EXPECT_EQ(big.file.observations[0].points[1], 9999);
  EXPECT_TRUE(readObservationText("D 1 5001 10\n", 5000).refusal);
}

TEST(ObservationFile, LargeAndEndlessFiles) {
  const korvelin::testing::ScratchFolder folder;
  // A million lines are read whole.
  {
    std::ofstream out(folder / "MILLION.NET", std::ios::binary);
    for (int k = 0; k < 1000000; ++k)
      out << "D 1 2 100.5\n";
  }
  const ObservationReading million = korvelin::readObservationFile(folder / "MILLION.NET");
  ASSERT_TRUE(million.opened);
  ASSERT_FALSE(million.refusal);
  EXPECT_EQ(million.file.observations.size(), 1000000U);
  // A line more than a file may hold, blank or not, is refused.
  {
    std::ofstream out(folder / "ENDLESS.NET", std::ios::binary);
    out << std::string(1 << 20, '\n') << "D 1 2 100.5\n";
  }
  const ObservationReading tooLong = korvelin::readObservationFile(folder / "ENDLESS.NET");
  ASSERT_TRUE(tooLong.refusal);
  EXPECT_EQ(tooLong.refusal->line, (1 << 20) + 1);
  EXPECT_EQ(tooLong.refusal->reason, "TOO MANY LINES");
  // A file without line ends is refused at its first line, read no further than that.
  {
    std::ofstream out(folder / "ENDLESS.NET", std::ios::binary);
    out << std::string(300000, 'x');
  }
  const ObservationReading endless = korvelin::readObservationFile(folder / "ENDLESS.NET");
  ASSERT_TRUE(endless.refusal);
  EXPECT_EQ(endless.refusal->line, 1);
  // The last line may lack its line end; a missing file is not opened.
  {
    std::ofstream out(folder / "LAST.NET", std::ios::binary);
    out << "C 1 0 0\r\nD 1 2 5";
  }
  const ObservationReading last = korvelin::readObservationFile(folder / "LAST.NET");
  ASSERT_FALSE(last.refusal);
  EXPECT_EQ(last.file.observations.size(), 1U);
  EXPECT_FALSE(korvelin::readObservationFile(folder / "NONE.NET").opened);
}

// Every entry of the inverse on the factor's pattern against a dense inverse, on random sparse
// positive definite matrices, through the factor's fill-reducing order as the adjustment uses
// it.
TEST(SelectedInverse, MatchesTheDenseInverseOnThePattern) {
  std::mt19937 random(20240601);
  std::uniform_real_distribution<double> value(-1, 1);
  for (int n : {1, 2, 7, 40, 120}) {
    std::vector<Eigen::Triplet<double>> entries;
    for (int i = 0; i < n; ++i) {
      entries.emplace_back(i, i, n + 1.0);  // diagonally dominant: positive definite
      for (int k = 0; k < 2 && i > 0; ++k) {
        const int j = static_cast<int>(random() % static_cast<unsigned>(i));
        const double v = value(random) / 3;
        entries.emplace_back(i, j, v);
        entries.emplace_back(j, i, v);
      }
    }
    Eigen::SparseMatrix<double> a(n, n);
    a.setFromTriplets(entries.begin(), entries.end());
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Lower, Eigen::AMDOrdering<int>>
        factor(a);
    ASSERT_EQ(factor.info(), Eigen::Success);
    int safePoints = 0;
    const korvelin::adjust::SelectedInverse z(factor.matrixL().nestedExpression(), factor.vectorD(),
                                              [&] { ++safePoints; });
    EXPECT_GE(safePoints, 1);
    const Eigen::MatrixXd dense = Eigen::MatrixXd(a).inverse();
    const Eigen::VectorXi order = factor.permutationP().indices();
    for (int j = 0; j < n; ++j) {
      for (Eigen::SparseMatrix<double>::InnerIterator it(a, j); it; ++it) {
        const auto i = static_cast<int>(it.row());
        EXPECT_NEAR(z.at(order[i], order[j]), dense(i, j), 1E-12) << n << ": " << i << "," << j;
      }
    }
  }
}

}  // namespace

namespace {

// NET through the whole program, in both precisions: a hundred thousand observations of one
// pair are adjusted (to their mean), and two records joining the same pair are two
// observations.
TEST(NetCommand, ManyObservationsOfOnePairInBothPrecisions) {
  const korvelin::testing::ScratchFolder folder;
  {
    std::ofstream out(folder / "MANY.NET", std::ios::binary);
    out << "C 1 1000 1000\nB 1 2 0-00-00\n";
    for (int k = 0; k < 50000; ++k)
      out << "D 1 2 100.00\nD 1 2 100.02\n";
  }
  {
    std::ofstream out(folder / "PAIR.NET", std::ios::binary);
    out << "C 1 1000 1000\nB 1 2 90-00-00\nD 1 2 100.00\nD 2 1 100.02\n";
  }
  for (const auto precision : {korvelin::PrecisionMode::Single, korvelin::PrecisionMode::Double}) {
    const std::string screen = korvelin::testing::runSession(
        "NET\n" + (folder / "MANY.NET") + "\nNET\n" + (folder / "PAIR.NET") + "\nDSC\n2\n",
        precision);
    EXPECT_NE(screen.find("OBSERVATIONS=100001"), std::string::npos) << screen;
    EXPECT_NE(screen.find("   2       1100.0100       1000.0000"), std::string::npos) << screen;
    EXPECT_NE(screen.find("   2       1000.0000       1100.0100"), std::string::npos) << screen;
    EXPECT_NE(screen.find("D     1    2        100.0000    0.0100"), std::string::npos) << screen;
    EXPECT_NE(screen.find("D     2    1        100.0200   -0.0100"), std::string::npos) << screen;
    EXPECT_NE(screen.find("PT   2     1000.000 N     1100.010 E"), std::string::npos) << screen;
  }
}

}  // namespace
