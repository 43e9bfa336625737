// Robustness: fault injection for the files the program writes under fixed names (the
// traverse work files and the plot picture) and for a working folder that has gone, and the
// regression tests of what the fuzz targets found.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/template.hpp"
#include "loop/data_entry.hpp"
#include "loop/program.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"

namespace fs = std::filesystem;

#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

using testing::runSession;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A traverse that writes both work files (type 0, adjusted) and the plot of two points,
// each command followed by one that must still work.
const std::string kKnownPoints = "KWN\n1,0,0,2,100,100\n";
const std::string kTraverse = "TAJ\n0,2\n1,0,0,0\n1,0,0,0\n11,90,0,0,100/\n12,270,0,0,100\nY\n";
const std::string kPlot = "PLOT\n1,2\nkey\n";
const std::string kNextCommand = "KWN\n7,12.5,-5.25\nDSC\n7\n";
const std::string kNextCommandWorked = "PT   7       12.500 N        5.250 W\n";

// ---------------------------------------------------------------------------------------
// A name that is a link to a full device: the device is written in place, the link stays.

struct FixedName {
  const char* name;
  std::string lines;      // the session up to the write
  const char* afterward;  // the screen text that shows the failure
};

class FullDeviceBehindFixedName : public ::testing::TestWithParam<FixedName> {};

TEST_P(FullDeviceBehindFixedName, IsReportedAndTheDeviceAndLinkStay) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const FixedName& c = GetParam();
  testing::CurrentScratchFolder work;
  fs::create_symlink("/dev/full", c.name);
  const std::string screen = runSession(kKnownPoints + c.lines + kNextCommand);
  EXPECT_TRUE(contains(screen, c.afterward)) << screen;
  EXPECT_TRUE(contains(screen, kNextCommandWorked)) << screen;
  EXPECT_TRUE(fs::is_symlink(c.name));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(work.names(), std::vector<std::string>{c.name});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDeviceBehindFixedName,
    ::testing::Values(FixedName{"TRAV1.TDA", kTraverse, "FILE TRAV1.TDA NOT FOUND\n"},
                      FixedName{"PLOT.PNG", kPlot, "FILE PLOT.PNG NOT FOUND\n"}),
    [](const auto& test) {
      std::string n = test.param.name;
      return n.substr(0, n.find('.'));
    });

// The adjusted file behind a link to the full device: the raw file is written, the store
// keeps no latitudes or departures.
TEST(FullDeviceBehindFixedName, AdjustedTraverseFile) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  testing::CurrentScratchFolder work;
  fs::create_symlink("/dev/full", "TRAV.TDA");
  const std::string screen = runSession(kKnownPoints + kTraverse + kNextCommand + "DSC\n11,12\n");
  EXPECT_TRUE(contains(screen, "ADJUST? (Y/N)? Y\nFILE TRAV.TDA NOT FOUND\n")) << screen;
  EXPECT_TRUE(contains(screen, kNextCommandWorked)) << screen;
  EXPECT_TRUE(contains(screen, "OPTION? DSC  FROM PT,TO PT\n?11,12\n*****")) << screen;
  EXPECT_TRUE(fs::is_symlink("TRAV.TDA"));
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  EXPECT_EQ(fileText("TRAV1.TDA"),
            " 1 , 0 , 0 , 0 \r\n 1 , 0 , 0 , 0 \r\n 11 , 90 , 0 , 0 , 100 \r\n"
            " 12 , 270 , 0 , 0 , 100 \r\n");
}

// ---------------------------------------------------------------------------------------
// A full disk while an existing file is being replaced: the old file stays as it was and no
// temporary file is left.

class FullDiskBehindFixedName : public ::testing::TestWithParam<FixedName> {};

TEST_P(FullDiskBehindFixedName, LeavesTheOldFileIntact) {
  const FixedName& c = GetParam();
  testing::CurrentScratchFolder work;
  const std::string old = "the file as it was before\r\n";
  writeText(c.name, old);
  std::string screen;
  {
    const testing::FileSizeLimit limit(8);
    screen = runSession(kKnownPoints + c.lines + kNextCommand);
  }
  EXPECT_TRUE(contains(screen, c.afterward)) << screen;
  EXPECT_TRUE(contains(screen, kNextCommandWorked)) << screen;
  EXPECT_EQ(fileText(c.name), old);
  EXPECT_EQ(work.names(), std::vector<std::string>{c.name});
}

INSTANTIATE_TEST_SUITE_P(
    Writers, FullDiskBehindFixedName,
    ::testing::Values(FixedName{"TRAV1.TDA", kTraverse, "FILE TRAV1.TDA NOT FOUND\n"},
                      FixedName{"PLOT.PNG", kPlot, "FILE PLOT.PNG NOT FOUND\n"}),
    [](const auto& test) {
      std::string n = test.param.name;
      return n.substr(0, n.find('.'));
    });

// ---------------------------------------------------------------------------------------
// The working folder removed under the running program: every file command fails with the
// message of its kind and the next command works; nothing is left anywhere.

TEST(RemovedWorkingFolder, EveryWriterAndReaderFailsAndTheSessionGoesOn) {
  testing::CurrentScratchFolder work;
  const fs::path gone = work.path() / "GONE";
  fs::create_directory(gone);
  fs::current_path(gone);
  fs::remove(gone);
  const std::string screen = runSession(kKnownPoints +
                                        "DIS\n5,1,2\n"
                                        "DCF\nP.CRD\nDDF\nD.REG\nDAF\nA.REG\n"
                                        "CCF\nRUN.CMD\nKWN\nEND\n"
                                        "RCF\nP.CRD\nRDF\nD.REG\nRAF\nA.REG\nXCF\nRUN.CMD\n"
                                        "TAJ\n0,2\n" +
                                        kPlot + kNextCommand);
  for (const char* message : {"FILE P.CRD NOT FOUND\n", "FILE D.REG NOT FOUND\n",
                              "FILE A.REG NOT FOUND\n", "FILE NAME? RUN.CMD\nINVALID FILE NAME\n",
                              "FILE RUN.CMD NOT FOUND\n", "?0,2\nFILE TRAV1.TDA NOT FOUND\n",
                              "FILE PLOT.PNG NOT FOUND\n", kNextCommandWorked.c_str()}) {
    EXPECT_TRUE(contains(screen, message)) << message << "\n" << screen;
  }
  // The lines typed for CCF after its failure are read at the prompt.
  EXPECT_TRUE(contains(screen, "OPTION? KWN  PT,NORTH,EAST,.....\n?END\n")) << screen;
  fs::current_path(work.path());
  EXPECT_TRUE(work.names().empty());
}

// ---------------------------------------------------------------------------------------
// Regression tests of the fuzz findings.

// A number read from a buffer of fixed size lost its later characters: leading zeros pushed
// the digits, or a long mantissa the exponent, out of the value.
TEST(RobustnessTest, LongNumberKeepsAllItsDigits) {
  EXPECT_EQ(readNumber(std::string(70, '0') + "5"), 5.0f);
  EXPECT_EQ(readNumber("1.5" + std::string(62, '0') + "E2"), 150.0f);
  EXPECT_EQ(readNumber("-" + std::string(100, '0') + "12.25"), -12.25f);
}

// A value exactly halfway between two printed values was moved to the next double before it
// was rounded; where doubles lie more than half a last place apart, that changed the printed
// digits.
TEST(RobustnessTest, HalfwayValueRoundsAwayFromZeroAtAnyMagnitude) {
  static const Template kField("#############.###");
  EXPECT_EQ(kField({8796093022208.0625}), "8796093022208.063");
  static const Template kSigned("##############.###");
  EXPECT_EQ(kSigned({-8796093022208.0625}), "-8796093022208.063");
  static const Template kFive("##############.#####");
  EXPECT_EQ(kFive({39906781267333.515625}), "39906781267333.51563");
}

}  // namespace
}  // namespace korvelin
