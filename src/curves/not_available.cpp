// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

void handleHal(Session& s) { s.console.printLine("NOT AVAILABLE"); }

}  // namespace korvelin
