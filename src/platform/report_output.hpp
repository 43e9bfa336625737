#pragma once

// The standard output of a batch report: text gathered into one large buffer and written with
// write(2) in pieces of up to 1 MiB, so that a long report costs few system calls. Text
// waiting in the buffer goes out when the buffer is full, on every flush (the console flushes
// before each keyboard read), when text arrives at least 0.2 s after the last write (a report
// piped to tee shows its progress), and at the end.

#include <cstddef>
#include <ctime>
#include <memory>
#include <streambuf>

namespace korvelin {

class ReportOutputBuffer final : public std::streambuf {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  explicit ReportOutputBuffer(int fd);
  ~ReportOutputBuffer() override;
  ReportOutputBuffer(const ReportOutputBuffer&) = delete;
  ReportOutputBuffer& operator=(const ReportOutputBuffer&) = delete;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  // 0, or -1 when a write failed (errno tells why); once one has, nothing more is written.
  int sync() override;

 private:
  bool writeOut();
  // 0.2 s or more since the last write.
  bool due() const;

  int fd_;
  std::unique_ptr<char[]> buffer_;
  timespec lastWrite_{};
  bool failed_ = false;
};

}  // namespace korvelin
