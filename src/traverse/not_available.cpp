// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

void handleTaj(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handlePaj(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleTprAre(Session& s) { s.console.printLine("NOT AVAILABLE"); }

}  // namespace korvelin
