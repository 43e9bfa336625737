// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"
#include "tools/plot.hpp"

namespace korvelin {

void handleRth(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleHelp(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handlePlot(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void drawPlot(Session&) {}

}  // namespace korvelin
