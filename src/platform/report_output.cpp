#include "platform/report_output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvelin {

namespace {

constexpr std::int64_t kProgressIntervalNs = 200'000'000;

}  // namespace

// The buffer is left uninitialised, so that a short report touches only the pages it uses.
ReportOutputBuffer::ReportOutputBuffer(int fd)
    : fd_(fd), buffer_(new char[kPiece]), progressDue_(coarseNow() + kProgressIntervalNs) {
  setp(buffer_.get(), buffer_.get() + kPiece);
}

ReportOutputBuffer::~ReportOutputBuffer() { writeOut(); }

bool ReportOutputBuffer::writeOut() {
  const char* from = pbase();
  const char* const to = pptr();
  while (!failed_ && from != to) {
    const ssize_t written = ::write(fd_, from, static_cast<std::size_t>(to - from));
    if (written < 0) {
      if (errno == EINTR) continue;
      failed_ = true;  // errno keeps the reason for the caller
    } else {
      from += written;
    }
  }
  setp(buffer_.get(), buffer_.get() + kPiece);
  progressDue_ = coarseNow() + kProgressIntervalNs;
  return !failed_;
}

ReportOutputBuffer::int_type ReportOutputBuffer::overflow(int_type c) {
  if (!writeOut()) return traits_type::eof();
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
  if (coarseNow() >= progressDue_ && !writeOut()) return 0;
  return done;
}

int ReportOutputBuffer::sync() { return writeOut() ? 0 : -1; }

}  // namespace korvelin
