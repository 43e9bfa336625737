// UNDO and REDO: a step back through what the commands changed, and forward again.

#include <string>

#include "core/precision.hpp"
#include "loop/commands.hpp"
#include "loop/session.hpp"
#include "loop/session_journal.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

void report(Session& s, std::string_view what, const ReplayedStep& step) {
  if (step.damaged) return s.fail("JOURNAL DAMAGED: UNDO STEP NOT USED");
  s.console.printLine(std::string(what) + ": " + step.mnemonic + ": " +
                      std::to_string(step.points) + " POINTS, " + std::to_string(step.registers) +
                      " REGISTERS");
}

}  // namespace

void handleUndo(Session& s) {
  if (const auto step = s.journal.undo(s)) return report(s, "UNDONE", *step);
  s.fail("NOTHING TO UNDO");
}

void handleRedo(Session& s) {
  if (const auto step = s.journal.redo(s)) return report(s, "REDONE", *step);
  s.fail("NOTHING TO REDO");
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
