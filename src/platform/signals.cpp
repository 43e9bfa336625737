#include "platform/signals.hpp"

#include <poll.h>
#include <signal.h>

#include <array>
#include <cerrno>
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

int SignalWatch::pollInput(int fd, int timeoutMs) const {
  sigset_t waking;
  sigemptyset(&waking);
  for (int n : {SIGTERM, SIGHUP, SIGQUIT, SIGINT})
    sigaddset(&waking, n);
  if (wakeReads_) {
    for (int n : {SIGTSTP, SIGCONT, SIGWINCH})
      sigaddset(&waking, n);
  }
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &waking, &previous);
  int ready = -1;
  int error = EINTR;
  if (endingSignal == 0 && (!wakeReads_ || quiet())) {
    pollfd input{fd, POLLIN, 0};
    const timespec limit{timeoutMs / 1000, static_cast<long>(timeoutMs % 1000) * 1000000L};
    ready = ::ppoll(&input, 1, timeoutMs < 0 ? nullptr : &limit, &previous);
    error = errno;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return ready;
}

void SignalWatch::stopNow() {
  std::signal(SIGTSTP, SIG_DFL);
  std::raise(SIGTSTP);
  // Here the process has been continued.
  install(SIGTSTP, recordStop, !wakeReads_);
}

}  // namespace korvelin
