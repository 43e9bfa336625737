#pragma once

// The standard output of a batch report: text gathered into one large buffer and written with
// write(2) in pieces of up to 1 MiB, so that a long report costs few system calls. Text
// waiting in the buffer goes out when the buffer is full, on every flush (the console flushes
// before each keyboard read), when text arrives at least 0.2 s after the last write (a report
// piped to tee shows its progress), and at the end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <memory>
#include <streambuf>
#include <string_view>

namespace korvelin {

class ReportOutputBuffer final : public std::streambuf {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  explicit ReportOutputBuffer(int fd);
  ~ReportOutputBuffer() override;
  ReportOutputBuffer(const ReportOutputBuffer&) = delete;
  ReportOutputBuffer& operator=(const ReportOutputBuffer&) = delete;

  // What sputn(text) does, without its virtual call in the usual case, where the text fits
  // in the buffer; false once a write has failed.
  bool append(std::string_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(epptr() - pptr())) {
      const auto n = static_cast<std::streamsize>(text.size());
      return xsputn(text.data(), n) == n && !failed_;
    }
    std::memcpy(pptr(), text.data(), text.size());
    pbump(static_cast<int>(text.size()));
    return coarseNow() < progressDue_ ? !failed_ : writeOut();
  }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  // 0, or -1 when a write failed (errno tells why); once one has, nothing more is written.
  int sync() override;

 private:
  bool writeOut();
  // The coarse clock in nanoseconds, read without a system call, and fine enough for 0.2 s.
  // It is read for each piece of text that arrives: text that arrives slowly must go out at
  // once, and a count of pieces cannot tell that time has passed; a timer would need a signal
  // (which would cut short the keyboard's waits) or a thread.
  static std::int64_t coarseNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  // The coarse clock's reading, in nanoseconds, 0.2 s after the last write: text that
  // arrives from then on goes out at once, with what waits before it.
  std::int64_t progressDue_;
  bool failed_ = false;
};

}  // namespace korvelin
