#pragma once

// The signals the program reacts to. Their handlers only record them; the program acts on them
// at its safe points (each keyboard read, each key wait, and between commands), where the
// state is whole.

namespace korvelin {

class SignalWatch {
 public:
  enum class Event { Interrupt, Stop, Continue, Resize };

  // Installs the handlers for the life of the object (one object at a time). At a terminal
  // keyboard SIGINT is Ctrl-C, an event; otherwise it ends the program as SIGTERM does.
  // A blocked read is woken by every signal when `wakeReads`; otherwise only the ending
  // signals wake it, and the others let it go on.
  SignalWatch(bool interruptIsEvent, bool wakeReads);
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signal that asks the program to end (SIGTERM, SIGHUP, SIGQUIT, or SIGINT), or 0.
  int ending() const;
  bool pending(Event e) const;
  // True once for each time the event was recorded since the last take.
  bool take(Event e);
  // No ending signal and no event waits: a safe point has nothing to do.
  bool quiet() const;

  // Stops the process as Ctrl-Z would have without the handler; returns once it continues.
  void stopNow();

  // Waits as poll(2) does, at most `timeoutMs` (-1: no limit), for input on `fd`, and misses no
  // signal that would wake the wait: one recorded before the wait, even just before it, ends
  // it at once (-1, errno EINTR), as one during the wait does. The signals are held back
  // while the flags are looked at and let in only inside the wait.
  int pollInput(int fd, int timeoutMs) const;

 private:
  bool wakeReads_;
};

}  // namespace korvelin
