#pragma once

// The standard output of a batch report: text gathered into one large buffer and written with
// write(2) in pieces of up to 1 MiB, so that a long report costs few system calls. Text
// waiting in the buffer goes out when the buffer is full, on every flush (the console flushes
// before each keyboard read), when text arrives at least 0.2 s after the last write (a report
// piped to tee shows its progress), and at the end.
//
// The end of the text may be held back: the rows still on a plain console's screen stand there,
// where they may still change, until they leave the screen. A write stops before the held
// text, which moves to the start of the buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <streambuf>
#include <string_view>

namespace korvelin {

class ReportOutputBuffer final : public std::streambuf {
 public:
  static constexpr std::size_t kPiece = std::size_t{1} << 20;

  // `piece`: the buffer's size, the most written at once; at least a screen of rows more than
  // any text held back.
  explicit ReportOutputBuffer(int fd, std::size_t piece = kPiece);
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
    return textFinished();
  }

  // Text written in place. Positions count the characters of the report from its start, so
  // that they keep their meaning when the held text moves.
  std::size_t position() const { return base_ + static_cast<std::size_t>(pptr() - pbase()); }
  // The character at `position`, which is held or not yet written.
  char* at(std::size_t position) { return buffer_.get() + (position - base_); }
  const char* at(std::size_t position) const { return buffer_.get() + (position - base_); }
  // The end of the text, with room for `n` more characters after it; what is not held may be
  // written to make it.
  char* room(std::size_t n) {
    if (static_cast<std::size_t>(epptr() - pptr()) < n) writeOut();
    return pptr();
  }
  // The text ends at `end`: after the room made for it, or back over text not yet written.
  void endAt(char* end) { pbump(static_cast<int>(end - pptr())); }
  // The text from `position` on is held back; nothing is from now on.
  void holdFrom(std::size_t position) { held_ = position; }
  void holdNothing() { held_ = kNothingHeld; }
  // Text was finished: when it arrives 0.2 s or more after the last write, what waits goes out
  // now, up to the held text. False once a write has failed.
  bool textFinished() { return coarseNow() < progressDue_ || writeOut(); }

  // The error number of the write that failed; 0 while none has.
  int error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  // 0, or -1 when a write failed (errno tells why); once one has, nothing more is written.
  int sync() override;

 private:
  static constexpr std::size_t kNothingHeld = std::numeric_limits<std::size_t>::max();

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
  std::size_t piece_;
  std::unique_ptr<char[]> buffer_;
  // The position of the buffer's first character.
  std::size_t base_ = 0;
  std::size_t held_ = kNothingHeld;
  // The coarse clock's reading, in nanoseconds, 0.2 s after the last write: text that
  // arrives from then on goes out at once, with what waits before it. Once a write has
  // failed, at once always, so that the failure is told.
  std::int64_t progressDue_;
  bool failed_ = false;
  int error_ = 0;
};

}  // namespace korvelin
