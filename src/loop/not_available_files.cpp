// Commands still to be built answer "NOT AVAILABLE".

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

void handleCcf(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleDcf(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleRcf(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleWriteRegisterFile(Session& s) { s.console.printLine("NOT AVAILABLE"); }
void handleReadRegisterFile(Session& s) { s.console.printLine("NOT AVAILABLE"); }

}  // namespace korvelin
