// A session restored from arbitrary journal bytes. At start-up the target keeps a session's
// journal (points with elevations and descriptions, both registers, a plot list, undo steps
// and a redo step) and the state it holds; that journal is also written into the corpus as
// the seed. Each input is put in place as KORVELIN.JNL beside the seed's witness, and a new
// session restores it: it must restore exactly the seed's state, or say that the journal is
// damaged (or cannot be read) and restore nothing. UNDO and REDO of a restored session must
// work or say their step is damaged. Never a crash, never a partly or wrongly restored state.

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "common/fuzz_support.hpp"
#include "core/errors.hpp"
#include "loop/command_loop.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"

using namespace korvelin;

namespace {

const char* const kJournal = "KORVELIN.JNL";

// The state a journal keeps, as text: points with attributes, registers, the plot list.
std::string stateOf(const Session& s) {
  std::ostringstream text;
  text.precision(17);
  for (int p = 0; p <= kHighestPoint; ++p) {
    if (s.points.isEmpty(p)) continue;
    text << p << ' ' << s.points.get(p).north << ' ' << s.points.get(p).east;
    if (const PointExtras* e = s.attributes.of(s.points, p))
      text << ' ' << e->elevation.value_or(-1) << ' ' << e->description;
    text << '\n';
  }
  for (int r = 0; r <= kHighestRegister; ++r)
    text << s.registers.angle(r) << ' ' << s.registers.distance(r) << '\n';
  const int count = s.loop.pendingPlotCount > 0 ? s.loop.pendingPlotCount : s.loop.lastPlotCount;
  for (int k = 1; k <= count; ++k)
    text << s.plot.entries[static_cast<std::size_t>(k)] << ',';
  return text.str();
}

// A plain session on `lines`, its journal in the current folder; returns the screen text.
struct Run {
  explicit Run(std::vector<std::string> lines) : keyboard(std::move(lines)) {
    s.loop.commands = commandTable();
  }
  fuzz::ScriptKeyboard keyboard;
  std::ostringstream out;
  Console console{keyboard, out, Console::Mode::Plain};
  Session s{console};

  void start(bool restore) {
    JournalSettings settings;
    settings.restore = restore;
    s.journal.start(s, settings);
  }
  void type() {
    try {
      for (;;)
        runCommandPass(s);
    } catch (const ProgramExit&) {
    }
  }
  std::string shown() {
    std::string text = out.str();
    for (int r = 1; r <= Screen::kRows; ++r)
      text += console.screen().rowText(r) + "\n";
    return text;
  }
};

std::string fileBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Reference {
  std::string journal;
  std::string witness;
  std::string state;
};

Reference& reference() {
  static Reference r;
  return r;
}

// Restores `journal` beside the seed's witness and checks what the session did; true when it
// restored the journal.
bool restoreAndCheck(const std::string& journal) {
  fuzz::emptyScratchFolder();
  fuzz::writeFile(kJournal, journal);
  fuzz::writeFile("KORVELIN.JNL-seq", reference().witness);
  Run run({"UNDO", "REDO", "REDO"});
  run.start(true);
  const std::string shown = run.shown();
  if (shown.find("SESSION RESTORED") != std::string::npos) {
    if (stateOf(run.s) != reference().state) fuzz::finding("a journal restored a wrong state");
    run.type();
    const std::string after = run.shown();
    if (after.find("UNDONE: PLOT") == std::string::npos &&
        after.find("JOURNAL DAMAGED: UNDO STEP NOT USED") == std::string::npos)
      fuzz::finding("the restored undo steps are gone");
    return true;
  }
  if (shown.find("JOURNAL DAMAGED: KEPT AS KORVELIN.JNL.OLD") == std::string::npos &&
      shown.find("JOURNAL NOT READ: ") == std::string::npos &&
      shown.find("NO UNFINISHED SESSION") == std::string::npos) {
    fuzz::finding("a journal neither restored nor reported");
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::enterScratchFolder("journal");
  fuzz::writeFile("PTS.CSV", "7,10,20,5.5,IRON PIN\n8,30,40,,FENCE\n");
  {
    Run seed({"KWN", "1,100,200,2,300,400,3,500,100", "IMP", "PTS.CSV", "", "RTH", "D4=12.5",
              "A7=33.25", "END", "PLOT", "1,2,-3,1", "Y", "", "KWN", "2,9,9", "UNDO"});
    seed.start(false);
    seed.type();
    seed.s.journal.closeForExit();
    reference().state = stateOf(seed.s);
  }
  reference().journal = fileBytes(kJournal);
  reference().witness = fileBytes("KORVELIN.JNL-seq");
  if (reference().journal.empty() || reference().witness.empty())
    fuzz::finding("the seed session kept no journal");
  if (!restoreAndCheck(reference().journal)) fuzz::finding("the seed journal does not restore");
  // The seed into the first corpus folder named on the command line, where libFuzzer reads it.
  for (int k = 1; k < *argc; ++k) {
    const std::string arg = (*argv)[k];
    if (!arg.empty() && arg[0] != '-') {
      std::ofstream(arg + "/seed-journal", std::ios::binary) << reference().journal;
      break;
    }
  }
  fuzz::emptyScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  restoreAndCheck(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
