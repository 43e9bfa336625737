// UNDO and REDO over each kind of change, in memory and through a journal that a new session
// restores; the limit of the undo steps and the redo list. The real program, its journal file
// and its start-up messages are tested by tests/journal/journal_test.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "core/errors.hpp"
#include "loop/command_loop.hpp"
#include "loop/session_journal.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

// Everything the journal keeps, as the surveyor would see it between commands.
struct State {
  std::vector<double> values;  // north and east of points 0 to 1200, then the registers
  std::vector<int> plot;       // the entries an empty PLOT would draw again
  friend bool operator==(const State&, const State&) = default;
};

State stateOf(const Session& s) {
  State st;
  for (int p = 0; p <= kHighestPoint; ++p) {
    st.values.push_back(s.points.get(p).north);
    st.values.push_back(s.points.get(p).east);
  }
  for (int r = 0; r <= kHighestRegister; ++r) {
    st.values.push_back(s.registers.angle(r));
    st.values.push_back(s.registers.distance(r));
  }
  const int count = s.loop.pendingPlotCount > 0 ? s.loop.pendingPlotCount : s.loop.lastPlotCount;
  st.plot.assign(s.plot.entries.begin() + 1, s.plot.entries.begin() + 1 + count);
  return st;
}

// A session typed at a piece of keyboard input at a time, each piece run to its end.
struct TypedSession {
  testing::SessionFixture f;

  void type(const std::string& lines) {
    f.in.str(lines);
    f.in.clear();
    while (f.in.peek() != std::char_traits<char>::eof())
      runCommandPass(f.session);
  }
  State state() const { return stateOf(f.session); }
  bool points_empty(int first, int last) const {
    for (int p = first; p <= last; ++p)
      if (!f.session.points.isEmpty(p)) return false;
    return true;
  }
  bool shows(const std::string& line) {
    return f.screenText().find(line + "\n") != std::string::npos;
  }
  int count(const std::string& text) {
    const std::string screen = f.screenText();
    int n = 0;
    for (auto at = screen.find(text); at != std::string::npos; at = screen.find(text, at + 1))
      ++n;
    return n;
  }
};

JournalSettings journalIn(const testing::ScratchFolder& folder, bool restore) {
  JournalSettings settings;
  settings.restore = restore;
  settings.doublePrecision = kDoublePrecision;  // the journal of this build's precision
  settings.path = folder.path() / "KORVELIN.JNL";
  return settings;
}

struct ChangeCase {
  const char* name;
  const char* setup;   // typed first
  const char* change;  // the command taken back
  const char* step;    // what UNDO and REDO report after "UNDONE: " and "REDONE: "
};

const ChangeCase kChanges[] = {
    {"KWN", "", "KWN\n1,10,20,2,30,40\n", "KWN: 2 POINTS, 0 REGISTERS"},
    {"LZB over an existing point", "KWN\n1,100,100,2,200,200\n", "LZB\n1,2,50,1,45,0,0\n",
     "LZB: 1 POINTS, 0 REGISTERS"},
    {"CLR", "KWN\n1,1,1,2,2,2,3,3,3\n", "CLR\n1,2\n", "CLR: 2 POINTS, 0 REGISTERS"},
    {"TAX", "KWN\n1,1000,2000,2,1100,2050,7,5,5\n", "TAX\n2\n", "TAX: 3 POINTS, 0 REGISTERS"},
    {"ROT", "KWN\n1,1000,2000,2,1100,2050\n", "ROT\n90,0,0\n", "ROT: 2 POINTS, 0 REGISTERS"},
    {"RCF", "KWN\n3,12.5,-0.25,1,500,500\nDCF\nP.CRD\nKWN\n3,1,1,1,2,2,4,2,2\n", "RCF\nP.CRD\n",
     "RCF: 2 POINTS, 0 REGISTERS"},
    {"TAJ", "KWN\n1,0,0\n",
     "TAJ\n2,2\n1,1\n11,0,0,0,25/\n12,90,0,0,26/\n13,180,0,0,25/\n14,270,0,0,25\nY\n",
     "TAJ: 4 POINTS, 0 REGISTERS"},
    {"a HAL chain", "KWN\n1,0,0,2,1000,0,3,2000,1000,4,2000,2500\n",
     "HAL\n2,MAIN ST\n0\n7,1,2,3,0,500,10,11,12,100/\n\n8,2,3,4,0,300,13,14,15,100\n\n",
     "HAL: 6 POINTS, 0 REGISTERS"},
    {"RTH", "RTH\nD1=7\nEND\n", "RTH\nD1=100\nD2=D1/4\nA3=45\nEND\n", "RTH: 0 POINTS, 3 REGISTERS"},
    // The largest distance a single-precision register holds.
    {"RTH near the largest float", "", "RTH\nD1=3.4028234663852886E38\nEND\n",
     "RTH: 0 POINTS, 1 REGISTERS"},
    {"RTH writing one register twice", "RTH\nD1=7\nEND\n", "RTH\nD1=100\nD1=5\nEND\n",
     "RTH: 0 POINTS, 1 REGISTERS"},
    {"ANG", "KWN\n1,0,0,2,0,10,3,10,0\n", "ANG\n5,1,2,3\n", "ANG: 0 POINTS, 1 REGISTERS"},
    {"DIS", "KWN\n1,0,0,2,0,10\n", "DIS\n4,1,2\n", "DIS: 0 POINTS, 1 REGISTERS"},
    // The draw of the plot waits for a key (the empty line) before the next command.
    {"PLOT", "KWN\n1,0,0,2,0,10,3,10,0\nPLOT\n1,2\n\nCOM\nX\n", "PLOT\n3,1,-2,3\n\nCOM\nX\n",
     "PLOT: 0 POINTS, 0 REGISTERS"},
    {"a KWN repeat chain", "KWN\n2,5,5\n", "KWN\n1,1,1/\n2,2,2/\n3,3,3\n",
     "KWN: 3 POINTS, 0 REGISTERS"},
    // REDO must give the last value of a point its chain wrote twice, UNDO the first.
    {"a KWN chain writing one point twice", "KWN\n1,5,5\n", "KWN\n1,1,1/\n1,2,2\n",
     "KWN: 1 POINTS, 0 REGISTERS"},
    {"the last point of the store", "", "KWN\n1200,5,5\n", "KWN: 1 POINTS, 0 REGISTERS"},
    {"a PLOT chain", "KWN\n1,0,0,2,0,10,3,10,0\n", "PLOT\n1,2/\n2,3\n\nCOM\nX\n",
     "PLOT: 0 POINTS, 0 REGISTERS"},
    {"a plot list of the same length", "KWN\n1,0,0,2,0,10,3,10,0\nPLOT\n1,2\n\nCOM\nX\n",
     "PLOT\n2,3\n\nCOM\nX\n", "PLOT: 0 POINTS, 0 REGISTERS"},
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class UndoRedo : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(UndoRedo, InMemoryPutsBackTheStateBeforeAndAfter) {
  testing::CurrentScratchFolder folder;
  const ChangeCase& c = GetParam();
  TypedSession s;
  s.type(c.setup);
  const State before = s.state();
  s.type(c.change);
  const State after = s.state();
  ASSERT_NE(before, after) << "the change changed nothing";

  s.type("UNDO\n");
  EXPECT_TRUE(s.shows(std::string("UNDONE: ") + c.step)) << s.f.screenText();
  EXPECT_EQ(s.state(), before);
  s.type("REDO\n");
  EXPECT_TRUE(s.shows(std::string("REDONE: ") + c.step)) << s.f.screenText();
  EXPECT_EQ(s.state(), after);
}

TEST_P(UndoRedo, ARestoredSessionHoldsTheStateAndCanStillUndo) {
  testing::CurrentScratchFolder folder;
  const ChangeCase& c = GetParam();
  State before, after;
  {
    TypedSession s;
    s.f.session.journal.start(s.f.session, journalIn(folder, false));
    s.type(c.setup);
    before = s.state();
    s.type(c.change);
    after = s.state();
    s.f.session.journal.closeForExit();
  }
  TypedSession s;
  s.f.session.journal.start(s.f.session, journalIn(folder, true));
  EXPECT_TRUE(s.shows("SESSION RESTORED"));
  EXPECT_EQ(s.state(), after);
  s.type("UNDO\n");
  EXPECT_TRUE(s.shows(std::string("UNDONE: ") + c.step)) << s.f.screenText();
  EXPECT_EQ(s.state(), before);
  s.type("REDO\n");
  EXPECT_EQ(s.state(), after);
  s.f.session.journal.endCleanly();
  const auto names = folder.names();
  EXPECT_TRUE(std::none_of(names.begin(), names.end(),
                           [](const std::string& n) { return n.starts_with("KORVELIN.JNL"); }));
}

INSTANTIATE_TEST_SUITE_P(EachKindOfChange, UndoRedo, ::testing::ValuesIn(kChanges),
                         [](const ::testing::TestParamInfo<ChangeCase>& p) {
                           std::string name;
                           for (char ch : std::string(p.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

std::string kwnCommands(int first, int last) {
  std::string lines;
  for (int k = first; k <= last; ++k)
    lines += "KWN\n1," + std::to_string(k) + "," + std::to_string(k) + "\n";
  return lines;
}

std::string repeated(const std::string& lines, int times) {
  std::string all;
  for (int k = 0; k < times; ++k)
    all += lines;
  return all;
}

TEST(UndoSteps, TheLastHundredStepsAreKeptAlsoThroughARestore) {
  testing::CurrentScratchFolder folder;
  {
    TypedSession s;
    s.f.session.journal.start(s.f.session, journalIn(folder, false));
    s.type(kwnCommands(1, 101));
    s.f.session.journal.closeForExit();
  }
  TypedSession s;
  s.f.session.journal.start(s.f.session, journalIn(folder, true));
  EXPECT_EQ(s.f.session.points.get(1).north, 101);
  s.type(repeated("UNDO\n", 101));
  EXPECT_EQ(s.count("UNDONE: KWN: 1 POINTS, 0 REGISTERS"), 100);
  EXPECT_EQ(s.count("NOTHING TO UNDO"), 1);
  EXPECT_EQ(s.f.session.points.get(1).north, 1);  // the state after the first KWN
  s.type(repeated("REDO\n", 101));
  EXPECT_EQ(s.count("REDONE: KWN"), 100);
  EXPECT_EQ(s.count("NOTHING TO REDO"), 1);
  EXPECT_EQ(s.f.session.points.get(1).north, 101);
  s.f.session.journal.endCleanly();
}

TEST(UndoSteps, ANewChangeEmptiesTheRedoList) {
  TypedSession s;
  s.type("UNDO\nREDO\n");
  EXPECT_TRUE(s.shows("NOTHING TO UNDO"));
  EXPECT_TRUE(s.shows("NOTHING TO REDO"));
  s.type("KWN\n1,1,1\nKWN\n2,2,2\nUNDO\nKWN\n3,3,3\nREDO\n");
  EXPECT_EQ(s.count("NOTHING TO REDO"), 2);
  EXPECT_TRUE(s.f.session.points.isEmpty(2));
  EXPECT_EQ(s.f.session.points.get(3).north, 3);
  // Commands that change nothing leave the redo list alone.
  s.type("UNDO\nDSC\n1,3\nCOM\nX\nREDO\n");
  EXPECT_TRUE(s.shows("REDONE: KWN: 1 POINTS, 0 REGISTERS"));
  EXPECT_EQ(s.f.session.points.get(3).north, 3);
}

// Elevations and descriptions go with their point through UNDO, REDO and a restore: IMP is
// one step, and CLR takes them away with the point.
TEST(UndoSteps, AttributesGoWithTheirPoint) {
  testing::CurrentScratchFolder folder;
  std::ofstream("FIELD.CSV") << "1,100,200,10.5,IP FOUND\n2,300,400,,FENCE, OLD\n";
  const auto attributes = [](const Session& session, int p) {
    const PointExtras* extras = session.attributes.of(session.points, p);
    return extras ? std::to_string(extras->elevation.value_or(-1)) + "/" + extras->description
                  : std::string("none");
  };
  {
    TypedSession s;
    s.f.session.journal.start(s.f.session, journalIn(folder, false));
    s.type("IMP\nFIELD.CSV\n\nCLR\n1,1\nUNDO\n");
    EXPECT_TRUE(s.shows("UNDONE: CLR: 1 POINTS, 0 REGISTERS")) << s.f.screenText();
    EXPECT_EQ(attributes(s.f.session, 1), "10.500000/IP FOUND");
    s.type("UNDO\n");
    EXPECT_TRUE(s.shows("UNDONE: IMP: 2 POINTS, 0 REGISTERS")) << s.f.screenText();
    EXPECT_EQ(attributes(s.f.session, 2), "none");
    s.type("REDO\n");
    EXPECT_EQ(attributes(s.f.session, 2), "-1.000000/FENCE");
    s.f.session.journal.closeForExit();
  }
  TypedSession s;
  s.f.session.journal.start(s.f.session, journalIn(folder, true));
  EXPECT_EQ(attributes(s.f.session, 1), "10.500000/IP FOUND");
  EXPECT_EQ(attributes(s.f.session, 2), "-1.000000/FENCE");
  s.type("UNDO\n");
  EXPECT_TRUE(s.points_empty(1, 2));
  s.f.session.journal.endCleanly();
}

// IMP that gives a stored point only a new description is a step of its own.
TEST(UndoSteps, AnImportChangingADescriptionAloneIsUndone) {
  testing::CurrentScratchFolder folder;
  std::ofstream("OLD.CSV") << "1,100,200,,OLD\n";
  std::ofstream("NEW.CSV") << "1,100,200,,NEW\n";
  TypedSession s;
  s.type("IMP\nOLD.CSV\n\nIMP\nNEW.CSV\n\nUNDO\n");
  EXPECT_TRUE(s.shows("UNDONE: IMP: 1 POINTS, 0 REGISTERS")) << s.f.screenText();
  const PointExtras* extras = s.f.session.attributes.of(s.f.session.points, 1);
  ASSERT_NE(extras, nullptr);
  EXPECT_EQ(extras->description, "OLD");
}

// An elevation or a description given without storing the point anew is a change too.
TEST(UndoSteps, AttributesGivenAloneAreAStep) {
  TypedSession s;
  s.type("KWN\n1,100,200\n");
  runCommand(s.f.session, [](Session& session) {
    session.attributes.give(session.points, 1, PointExtras{12.5, "MARK"});
  });
  s.type("UNDO\n");
  EXPECT_TRUE(s.shows("UNDONE: KWN: 1 POINTS, 0 REGISTERS")) << s.f.screenText();
  EXPECT_EQ(s.f.session.attributes.of(s.f.session.points, 1), nullptr);
  s.type("REDO\n");
  const PointExtras* extras = s.f.session.attributes.of(s.f.session.points, 1);
  ASSERT_NE(extras, nullptr);
  EXPECT_EQ(extras->description, "MARK");
}

TEST(UndoSteps, AfterARestoreUndoingAPointKeepsThePlot) {
  testing::CurrentScratchFolder folder;
  State plotted;
  {
    TypedSession s;
    s.f.session.journal.start(s.f.session, journalIn(folder, false));
    s.type("KWN\n1,0,0,2,0,10\nPLOT\n1,2\n\nCOM\nX\n");
    plotted = s.state();
    s.type("KWN\n5,5,5\n");
    s.f.session.journal.closeForExit();
  }
  TypedSession s;
  s.f.session.journal.start(s.f.session, journalIn(folder, true));
  s.type("UNDO\n");
  EXPECT_TRUE(s.shows("UNDONE: KWN: 1 POINTS, 0 REGISTERS")) << s.f.screenText();
  EXPECT_EQ(s.state(), plotted);
  s.f.session.journal.endCleanly();
}

// A command that changes a point, an attribute, a register and the plot list, then is ended
// by `escape`.
template <typename Escape>
void changesAllThenEnds(Session& session) {
  session.points.set(5, Point{1, 2});
  session.points.set(1, Point{9, 9});
  session.attributes.give(session.points, 1, PointExtras{3.0, "NEW"});
  session.registers.setDistance(4, 3);
  session.plot.entries[1] = 0;
  session.plot.entries[2] = 5;
  session.loop.pendingPlotCount = 2;
  throw Escape{};
}

// Whatever ends a command other than its own return (Ctrl-C, the end of the input, a signal,
// any other failure) takes back all it changed, the journal records nothing of it, and the
// escape goes on to the loop.
TEST(UndoSteps, ACommandEndedByAnyEscapeChangesNothing) {
  testing::CurrentScratchFolder folder;
  std::ofstream("PT.CSV") << "1,100,200,7,OLD\n";
  TypedSession s;
  s.f.session.journal.start(s.f.session, journalIn(folder, false));
  s.type("IMP\nPT.CSV\n\nRTH\nD4=9\nEND\nKWN\n2,0,10\nPLOT\n1,2\n\nCOM\nX\n");
  const State before = s.state();
  const auto unchanged = [&] {
    EXPECT_EQ(s.state(), before);
    const PointExtras* extras = s.f.session.attributes.of(s.f.session.points, 1);
    ASSERT_NE(extras, nullptr);
    EXPECT_EQ(extras->description, "OLD");
  };
  EXPECT_THROW(runCommand(s.f.session, changesAllThenEnds<InputCancelled>), InputCancelled);
  unchanged();
  EXPECT_THROW(runCommand(s.f.session, changesAllThenEnds<ProgramExit>), ProgramExit);
  unchanged();
  EXPECT_THROW(runCommand(s.f.session, changesAllThenEnds<SignalExit>), SignalExit);
  unchanged();
  EXPECT_THROW(runCommand(s.f.session, changesAllThenEnds<std::bad_alloc>), std::bad_alloc);
  unchanged();
  // Refusals that escape a handler are answered as the frame answers them.
  runCommand(s.f.session, changesAllThenEnds<InvalidData>);
  unchanged();
  EXPECT_TRUE(s.shows("INVALID DATA"));
  s.type("UNDO\n");
  EXPECT_TRUE(s.shows("UNDONE: PLOT: 0 POINTS, 0 REGISTERS")) << s.f.screenText();
  s.f.session.journal.endCleanly();
}

TEST(UndoSteps, ACommandRolledBackLeavesNoStep) {
  TypedSession s;
  runCommand(s.f.session, [](Session& session) {
    session.points.set(5, Point{1, 2});
    session.registers.setDistance(4, 3);
    throw ArithmeticFault{};
  });
  s.type("UNDO\n");
  EXPECT_TRUE(s.shows("NOTHING TO UNDO"));
}

// The journal file comes with the first change when the keyboard is read next, else with the
// first commit: a batch run that ends cleanly before its first commit never makes one.
TEST(JournalFile, MadeAtTheFirstChangeOrWithTheFirstCommitWhileInputWaits) {
  for (const bool waiting : {false, true}) {
    SCOPED_TRACE(waiting ? "input waiting" : "no input waiting");
    testing::CurrentScratchFolder folder;
    TypedSession s;
    s.f.session.journal.start(s.f.session, journalIn(folder, false));
    s.type(waiting ? "KWN\n1,1,1\nDSC\n1,1\n" : "KWN\n1,1,1\n");
    const bool made = std::filesystem::exists(folder.path() / "KORVELIN.JNL");
    EXPECT_EQ(made, !waiting);
    s.f.session.journal.commit();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "KORVELIN.JNL"));
    s.f.session.journal.endCleanly();
  }
}

}  // namespace
}  // namespace korvelin
