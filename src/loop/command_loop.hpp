#pragma once

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// Runs passes of the command loop until the session ends: it returns after STOP or at the end
// of the input at the prompt; the end of the input at any other question raises ProgramExit.
void runCommandLoop(Session& s);

// One pass: separator line and prompt (unless the pass is a repeat), the mnemonic, the
// command. A command that meets an arithmetic failure is undone as a whole and answered with
// "NO SOLUTION". The end of the session (STOP, the end of the input) raises ProgramExit.
void runCommandPass(Session& s);

// Runs the handler of command `number` as one transaction: whatever ends it other than its
// own return (an arithmetic failure, a refusal, Ctrl-C, the end of the input, a signal) takes
// back every point, attribute, register and plot change it made. What stayed goes to the
// session journal.
void runCommand(Session& s, void (*handler)(Session&));

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
