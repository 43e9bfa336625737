#include "platform/report_output.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace korvelin {

namespace {

constexpr long kProgressIntervalNs = 200'000'000;

// The coarse clock: read without a system call, and fine enough for 0.2 s.
timespec now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return t;
}

}  // namespace

// The buffer is left uninitialised, so that a short report touches only the pages it uses.
ReportOutputBuffer::ReportOutputBuffer(int fd)
    : fd_(fd), buffer_(new char[kPiece]), lastWrite_(now()) {
  setp(buffer_.get(), buffer_.get() + kPiece);
}

ReportOutputBuffer::~ReportOutputBuffer() { writeOut(); }

bool ReportOutputBuffer::due() const {
  const timespec t = now();
  const long elapsed =
      (t.tv_sec - lastWrite_.tv_sec) * 1'000'000'000L + (t.tv_nsec - lastWrite_.tv_nsec);
  return elapsed >= kProgressIntervalNs;
}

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
  lastWrite_ = now();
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
  if (due() && !writeOut()) return 0;
  return done;
}

int ReportOutputBuffer::sync() { return writeOut() ? 0 : -1; }

}  // namespace korvelin
