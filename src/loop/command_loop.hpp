#pragma once

#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

class Session;

// Runs passes of the command loop until the program ends (ProgramExit).
void runCommandLoop(Session& s);

// One pass: separator line and prompt (unless the pass is a repeat), the mnemonic, the
// command. A command that meets an arithmetic failure is undone as a whole and answered with
// "NO SOLUTION".
void runCommandPass(Session& s);

// Runs the handler of command `number` as one transaction: the points and registers are
// restored when it raises ArithmeticFault. What it changed goes to the session journal.
void runCommand(Session& s, void (*handler)(Session&));

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
