/*
 * Gathers text in one buffer and writes it to a descriptor in order, except for the held end.
 * overflow(), xsputn() and sync() all go through writeOut(), which writes, moves the held text to
 * the front and sets the next due time. The first failure is lasting: nothing is written after it.
 */
#include "platform/report_output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace korvelin {

namespace {

constexpr std::int64_t kProgressIntervalNs = 200'000'000;

}  // namespace

// The buffer is left uninitialised, so that a short report touches only the pages it uses.
ReportOutputBuffer::ReportOutputBuffer(int fd, std::size_t piece)
    : fd_(fd),
      piece_(piece),
      buffer_(new char[piece]),
      progressDue_(coarseNow() + kProgressIntervalNs) {
  setp(buffer_.get(), buffer_.get() + piece_);
}

// Nothing is held back at the end.
ReportOutputBuffer::~ReportOutputBuffer() {
  holdNothing();
  writeOut();
}

bool ReportOutputBuffer::writeOut() {
  char* const held = held_ == kNothingHeld ? pptr() : at(held_);
  const char* from = pbase();
  // write() may take only part of the text, so the rest is offered again.
  while (!failed_ && from != held) {
    const ssize_t written = ::write(fd_, from, static_cast<std::size_t>(held - from));
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;  // errno keeps the reason for the caller
      error_ = errno;
    } else {
      from += written;
    }
  }
  const auto kept = static_cast<std::size_t>(pptr() - held);
  // With base_ 1000, 300 characters waiting and held_ 1200, 200 are written, 100 move to the front
  // and base_ becomes 1200. The two areas may overlap, hence memmove.
  std::memmove(buffer_.get(), held, kept);
  base_ += static_cast<std::size_t>(held - buffer_.get());
  setp(buffer_.get(), buffer_.get() + piece_);
  pbump(static_cast<int>(kept));
  progressDue_ =
      failed_ ? std::numeric_limits<std::int64_t>::min() : coarseNow() + kProgressIntervalNs;
  return !failed_;
}

ReportOutputBuffer::int_type ReportOutputBuffer::overflow(int_type c) {
  if (!writeOut()) return traits_type::eof();
  // Called without a character, this is only a flush, and success must not look like eof.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize ReportOutputBuffer::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !writeOut()) return done;
    const std::streamsize part = std::min<std::streamsize>(n - done, epptr() - pptr());
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(part));
    pbump(static_cast<int>(part));
    done += part;
  }
  // The text is already copied, but a short count is how the caller learns of the failure.
  if (coarseNow() >= progressDue_ && !writeOut()) return 0;
  return done;
}

int ReportOutputBuffer::sync() { return writeOut() ? 0 : -1; }

}  // namespace korvelin
