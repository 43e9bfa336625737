// The command loop: the command table, the per-command transaction and the screen frame.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "loop/program.hpp"

#include "app/command_table.hpp"
#include "curves/curve_report.hpp"
#include "loop/command_frame.hpp"
#include "loop/command_loop.hpp"
#include "loop/command_table.hpp"
#include "loop/format_help.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"
#include "traverse/listing_area.hpp"

namespace korvelin {
namespace {

TEST(CommandTable, MnemonicsInOrder) {
  const char* expected[] = {
      "CLR", "ROT", "KWN", "DSC", "COM",  "XCF", "KB",  "DCF",  "RCF",  "TAX",  "DAB",  "ANG",
      "AZM", "DIS", "DSA", "DSD", "TAN",  "PLL", "LZB", "LAD",  "LLN",  "DVL",  "PTS",  "ZBI",
      "ARR", "TOF", "ALI", "AZB", "STOP", "TAJ", "PAJ", "TPR",  "ARE",  "DVA",  "DDF",  "DAF",
      "RDF", "RAF", "HAL", "RTH", "CPA",  "ARC", "CCF", "HELP", "PLOT", "UNDO", "REDO", "IMP",
      "EXP", "DXF", "MAP", "VCV", "SPI",  "NET", "FIT", "RES",  "SCF",  "SCL"};
  const CommandTable table = commandTable();
  ASSERT_EQ(std::size(expected), table.size());
  for (std::size_t k = 0; k < table.size(); ++k) {
    EXPECT_EQ(table[k].mnemonic, expected[k]);
    EXPECT_EQ(findCommand(table, expected[k]), static_cast<int>(k) + 1);
  }
  // Each mnemonic has a handler of its own, so that no handler asks which one was typed.
  EXPECT_NE(table[26].handler, table[27].handler);  // ALI and AZB
  EXPECT_NE(table[31].handler, table[32].handler);  // TPR and ARE
  EXPECT_NE(table[34].handler, table[35].handler);  // DDF and DAF
  EXPECT_NE(table[36].handler, table[37].handler);  // RDF and RAF
  EXPECT_FALSE(findCommand(table, "dab"));
  EXPECT_FALSE(findCommand(table, ""));
  EXPECT_FALSE(findCommand(table, "DAB "));
}

TEST(CommandTable, FormatHelpAndLabelTexts) {
  EXPECT_EQ(FormatHelpTable[0], "NEW ORIGIN");
  EXPECT_EQ(FormatHelpTable[6], "PT?,CTR,RAD,PT?,CTR,RAD,1/-1(R/L),1/-1(EXT/INT)");
  EXPECT_EQ(FormatHelpTable[20], "MINOR ARC?,CTR,CIRC PT1,CIRC PT2,DIS#?(OPTIONAL)");
  EXPECT_EQ(FormatHelpTable[26], "REFER TO DOCUMENTATION FOR INPUT");
  EXPECT_EQ(DirectionHeadingTable[0][0], " AZIM ");
  EXPECT_EQ(DirectionHeadingTable[1][2], "C.C.W");
  EXPECT_EQ(CurvePointLabelTable[2], "CENTER");
}

// A command of the test's own that stores a point and a register, then divides by zero.
void storesThenDividesByZero(Session& s) {
  s.points.set(5, Point{1, 2});
  s.points.set(1, Point{9, 9});
  s.registers.setDistance(4, 3);
  s.registers.setDistance(4, 8);
  s.registers.setAngle(4, 45);
  const double zero = s.registers.distance(0);
  s.points.set(6, Point{1 / zero, 0});
}

TEST(CommandLoop, ArithmeticFaultUndoesTheWholeCommand) {
  testing::SessionFixture f;
  f.session.points.set(1, Point{10, 20});
  f.session.loop.inputSource = InputSource::FILE;
  runCommand(f.session, storesThenDividesByZero);
  EXPECT_TRUE(f.session.points.isEmpty(5));
  EXPECT_TRUE(f.session.points.isEmpty(6));
  EXPECT_EQ(f.session.points.get(1).north, 10);
  EXPECT_EQ(f.session.points.get(1).east, 20);
  EXPECT_EQ(f.session.registers.distance(4), 0);
  EXPECT_EQ(f.session.registers.angle(4), 0);
  EXPECT_EQ(f.session.loop.inputSource, InputSource::FILE);
  EXPECT_EQ(f.screenText().rfind("NO SOLUTION\n", 0), 0u);
}

TEST(CommandLoop, ChecksOfConversionsNeverOverflow) {
  EXPECT_THROW(checked(std::nan("")), ArithmeticFault);
  EXPECT_THROW(checked(HUGE_VAL), ArithmeticFault);
  EXPECT_FALSE(roundedWhole(1E30, 0, 1200));
  EXPECT_FALSE(roundedWhole(std::nan(""), 0, 1200));
  EXPECT_EQ(roundedWhole(-0.0, 0, 1200), 0);
}

TEST(CommandFrame, UndefinedPointAsksAgain) {
  testing::SessionFixture f("12\n3\n");
  f.session.points.set(3, Point{1, 1});
  int calls = 0;
  withDataEntry(f.session, FormatHelp::Courses, [&](const DataEntry& e) {
    f.session.input(e.point(1));
    ++calls;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_NE(
      f.screenText().find("?12\nPOINT 12 IS UNDEFINED\n             FROM PT1,TO PT2,.....\n?3\n"),
      std::string::npos);
}

TEST(CommandFrame, ReminderInReverseVideoFromColumn14OfTheRowAbove) {
  testing::SessionFixture f("1\n");
  f.console.printLine("OPTION? DAB");
  withDataEntry(f.session, FormatHelp::Courses, [](const DataEntry&) {});
  const Screen& screen = f.console.screen();
  EXPECT_EQ(screen.rowText(1), "OPTION? DAB  FROM PT1,TO PT2,.....");
  EXPECT_EQ(screen.cell(1, 14).attr, Attr::Reverse);
  EXPECT_EQ(screen.cell(1, 34).attr, Attr::Reverse);
  EXPECT_EQ(screen.cell(1, 1).attr, Attr::Default);
  EXPECT_EQ(screen.rowText(2), "?1");
  EXPECT_EQ(screen.cell(2, 1).attr, Attr::Green);
}

}  // namespace
}  // namespace korvelin

namespace korvelin {
namespace {

int runWith(const std::vector<std::filesystem::path>& dirs, const std::string& keys,
            std::string& screen, std::string& errorText) {
  return testing::runWithShippedFiles(dirs, 0, keys, screen, errorText);
}

// A store of points 1 to 9999 (--points=9999), in both precisions: every command, check and
// message that names the store's last point names 9999, and point 10000 is refused.
TEST(Program, AStoreOf9999PointsIsUsedToItsEnd) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"KWN\n9999,1,2\nDSC\n9990,9999\n", "\nPT %9999        1.000 N        2.000 E\n"},
      {"KWN\n10000,1,1\nQ\n", "?10000,1,1\nINVALID DATA"},
      {"KWN\n9000,1,2\nDCF\nA.CRD\nCLR\n0,9999\nRCF\nA.CRD\nDSC\n\n",
       "\nPT %9000        1.000 N        2.000 E\n"},
      {"MAP\n0,9998\n1,0,0,0,0,10/\n3,50,180,0,0,1\n", "POINTS NOT STORED: BEYOND 9999\n"},
      {"KWN\n9000,5,5\nUNDO\nDSC\n\n", "UNDONE: KWN: 1 POINTS, 0 REGISTERS\n*****"},
      {"KWN\n9998,0,0,9999,0,100\nPLOT\n9998,-9999,9998\n\nDXF\nA.DXF\n",
       "DRAWING A.DXF WRITTEN: 2 POINTS, 0 LINES, 1 ARCS"},
  };
  for (const PrecisionMode precision : {PrecisionMode::Single, PrecisionMode::Double}) {
    for (const Case& c : cases) {
      testing::CurrentScratchFolder folder;
      const std::string screen = testing::runSession(c.typed, precision, 9999);
      EXPECT_NE(screen.find(c.shown), std::string::npos) << c.typed << "\n" << screen;
    }
  }
  // The default store ends at 1200.
  const std::string screen = testing::runSession("KWN\n1201,1,1\nQ\n");
  EXPECT_NE(screen.find("?1201,1,1\nINVALID DATA"), std::string::npos) << screen;
}

TEST(Program, MissingMessageFileEndsWithStatusOne) {
  std::string screen, errors;
  EXPECT_EQ(runWith({"/nonexistent-folder"}, "\n", screen, errors), 1);
  EXPECT_EQ(screen, "FILE KORVELIN.MSG NOT FOUND\n");
  EXPECT_EQ(errors, "korvelin: message file KORVELIN.MSG not found\n");
}

TEST(Program, EndOfInputEndsLikeStopAtEveryRead) {
  // An empty message file sums to 0, the total expected here; the key wait and the prompt
  // both meet the end of the input.
  const testing::ScratchFolder folder;
  const std::filesystem::path& dir = folder.path();
  std::ofstream(dir / "KORVELIN.MSG").close();
  std::string screen, errors;
  EXPECT_EQ(runWith({dir}, "", screen, errors), 0);
  EXPECT_EQ(errors, "");
  EXPECT_NE(screen.find("PRESS ANY KEY TO START\n*********************\nOPTION?\n"),
            std::string::npos);
}

// Keyboard lines ended with CR LF, as a file typed on another system gives them, read as the
// same lines ended with LF: every command found, every value taken.
TEST(Program, KeyboardLinesEndedWithCarriageReturnLineFeed) {
  const std::string lines = "KWN\n1,1000,2000,2,1100,2000\nDAB\n1,2\nDSC\n\nSTOP\n";
  std::string crlf;
  for (const char c : lines)
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::string screen = testing::runSession(crlf);
  EXPECT_EQ(screen, testing::runSession(lines));
  EXPECT_NE(screen.find("PT   2     1100.000 N     2000.000 E"), std::string::npos) << screen;
  EXPECT_NE(screen.find("   1      2     100.000"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("INVALID"), std::string::npos) << screen;
  EXPECT_EQ(screen.find('\r'), std::string::npos) << screen;
}

}  // namespace
}  // namespace korvelin
