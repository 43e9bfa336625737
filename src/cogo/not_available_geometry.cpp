// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

// Answers each command with one fixed console line and returns, with no data entry read and no
// point or register changed. The functions sit directly in korvelin, so they are distinct from
// same-named handlers in the inline precision namespace.
void handleDab(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleAng(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleAzm(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDis(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDsa(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDsd(Session& s) { s.console.printLine("NOT AVAILABLE"); }
// No new point is stored, so a point number meant for the result keeps whatever it held before.
void handleLzb(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleLad(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handlePll(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleLln(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDvl(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleTof(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleTax(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleRot(Session& s) { s.console.printLine("NOT AVAILABLE"); }

}  // namespace korvelin
