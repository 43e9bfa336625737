#pragma once

// The signals that end the program from outside (SIGTERM, SIGHUP, and SIGINT when the
// keyboard is not a terminal). The handler only notes the signal; the session acts on it at
// its next safe point, so that no command is left half done and the journal is committed.

namespace korvelin {

// Installs the handlers; `interruptToo` adds SIGINT (a batch run stopped with Ctrl-C).
void installExitSignalHandlers(bool interruptToo);

// The signal received and not yet acted on, or 0.
int pendingExitSignal();

}  // namespace korvelin
