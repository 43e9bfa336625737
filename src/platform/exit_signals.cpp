#include "platform/exit_signals.hpp"

#include <signal.h>

#include <csignal>

namespace korvelin {

namespace {

// A signal handler can only reach state of static storage duration: this one flag.
volatile std::sig_atomic_t received = 0;

extern "C" void noteExitSignal(int n) { received = n; }

}  // namespace

void installExitSignalHandlers(bool interruptToo) {
  struct sigaction action {};
  action.sa_handler = noteExitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
  if (interruptToo) sigaction(SIGINT, &action, nullptr);
}

int pendingExitSignal() { return received; }

}  // namespace korvelin
