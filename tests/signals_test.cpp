// A wait for input misses no signal: one recorded just before the wait ends it at once, as one
// during the wait does; a signal that does not wake reads lets the wait go on.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.hpp"

namespace korvelin {
namespace {

// A pipe nobody writes to: a wait on it ends only by a signal or its time limit.
class SilentPipe {
 public:
  SilentPipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~SilentPipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  SilentPipe(const SilentPipe&) = delete;
  SilentPipe& operator=(const SilentPipe&) = delete;
  int reader() const { return fds_[0]; }

 private:
  int fds_[2] = {-1, -1};
};

TEST(SignalWatch, ASignalRecordedBeforeTheWaitEndsItAtOnce) {
  struct Case {
    const char* name;
    bool wakeReads;
    int signal;
    bool ends;
  };
  const Case cases[] = {
      {"an ending signal, reads woken by every signal", true, SIGTERM, true},
      {"an ending signal, reads woken by ending signals only", false, SIGHUP, true},
      {"a resize, reads woken by every signal", true, SIGWINCH, true},
      {"a resize, reads woken by ending signals only", false, SIGWINCH, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SilentPipe pipe;
    SignalWatch watch(true, c.wakeReads);
    std::raise(c.signal);
    // Without the signal the wait would last its whole limit: an hour, or 50 ms.
    const int ready = watch.pollInput(pipe.reader(), c.ends ? 3600 * 1000 : 50);
    if (c.ends) {
      EXPECT_EQ(ready, -1);
      EXPECT_EQ(errno, EINTR);
    } else {
      EXPECT_EQ(ready, 0);
    }
  }
}

TEST(SignalWatch, InputEndsTheWaitWhenNoSignalCame) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "x", 1), 1);
  SignalWatch watch(true, true);
  EXPECT_EQ(watch.pollInput(fds[0], -1), 1);
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace korvelin
