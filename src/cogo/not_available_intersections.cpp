// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

// Replies to each command with the same fixed line through printLine, not through the session's
// fail as RES does for an unsolvable resection; no values are read and the stored points stay
// unchanged.
void handlePts(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleZbi(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleArr(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleAliAzb(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleTan(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleCpa(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleArc(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDva(Session& s) { s.console.printLine("NOT AVAILABLE"); }

}  // namespace korvelin
