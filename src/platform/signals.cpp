#include "platform/signals.hpp"

#include <signal.h>

#include <array>
#include <csignal>

namespace korvelin {

namespace {

// What a handler may touch: one flag for each event and the number of the ending signal. A
// signal handler reaches nothing but such process-wide flags.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
volatile std::sig_atomic_t endingSignal = 0;
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables)
std::array<volatile std::sig_atomic_t, 4> eventFlags{};

void recordEnding(int n) { endingSignal = n; }
void recordInterrupt(int) { eventFlags[static_cast<int>(SignalWatch::Event::Interrupt)] = 1; }
void recordStop(int) { eventFlags[static_cast<int>(SignalWatch::Event::Stop)] = 1; }
void recordContinue(int) { eventFlags[static_cast<int>(SignalWatch::Event::Continue)] = 1; }
void recordResize(int) { eventFlags[static_cast<int>(SignalWatch::Event::Resize)] = 1; }

void install(int n, void (*handler)(int), bool restart) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = restart ? SA_RESTART : 0;
  sigaction(n, &action, nullptr);
}

}  // namespace

SignalWatch::SignalWatch(bool interruptIsEvent, bool wakeReads) : wakeReads_(wakeReads) {
  endingSignal = 0;
  for (auto& flag : eventFlags)
    flag = 0;
  install(SIGTERM, recordEnding, false);
  install(SIGHUP, recordEnding, false);
  // Ctrl-\ too ends the program at a safe point with the terminal restored, not with a core
  // dump that leaves the terminal as the program had set it.
  install(SIGQUIT, recordEnding, false);
  if (!interruptIsEvent) {
    install(SIGINT, recordEnding, false);
  } else {
    install(SIGINT, recordInterrupt, !wakeReads);
  }
  install(SIGTSTP, recordStop, !wakeReads);
  install(SIGCONT, recordContinue, !wakeReads);
  install(SIGWINCH, recordResize, !wakeReads);
}

SignalWatch::~SignalWatch() {
  for (int n : {SIGTERM, SIGHUP, SIGQUIT, SIGINT, SIGTSTP, SIGCONT, SIGWINCH})
    std::signal(n, SIG_DFL);
}

int SignalWatch::ending() const { return endingSignal; }

bool SignalWatch::pending(Event e) const { return eventFlags[static_cast<int>(e)] != 0; }

bool SignalWatch::take(Event e) {
  if (!pending(e)) return false;
  eventFlags[static_cast<int>(e)] = 0;
  return true;
}

bool SignalWatch::quiet() const {
  if (endingSignal != 0) return false;
  for (const auto& flag : eventFlags) {
    if (flag != 0) return false;
  }
  return true;
}

void SignalWatch::stopNow() {
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Here the process has been continued.
  install(SIGTSTP, recordStop, !wakeReads_);
}

}  // namespace korvelin
