#pragma once

// A pipe a test writes a report to and reads back without waiting.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <string>

namespace korvelin::testing {

class ReportPipe {
 public:
  ReportPipe() { opened_ = ::pipe(fds_) == 0 && ::fcntl(fds_[0], F_SETFL, O_NONBLOCK) == 0; }
  ~ReportPipe() {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  ReportPipe(const ReportPipe&) = delete;
  ReportPipe& operator=(const ReportPipe&) = delete;
  bool opened() const { return opened_; }
  int writeEnd() const { return fds_[1]; }
  // Everything written since the last call.
  std::string drain() {
    std::string t;
    char chunk[4096];
    for (ssize_t n; (n = ::read(fds_[0], chunk, sizeof chunk)) > 0;)
      t.append(chunk, static_cast<std::size_t>(n));
    return t;
  }

 private:
  int fds_[2] = {-1, -1};
  bool opened_ = false;
};

}  // namespace korvelin::testing
