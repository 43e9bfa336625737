/*
 * Splits a file or a stream into lines ended by LF, CR LF or a lone CR. For a file, next() has
 * fill() read a piece, looks for the nearest line end with findInChunk(), and gives the line as a
 * view into the piece or, when it runs over into another piece, gathered in line_. A stream goes
 * byte by byte through nextFromStream() instead. Both paths share skipLineFeed_, which remembers
 * that the last line ended with a CR, so that an LF coming later is dropped and not taken for an
 * empty line.
 */
#include "platform/line_reader.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace korvelin {

namespace {

constexpr size_t kChunk = size_t{64} * 1024;

// A name holding a NUL names no file: the system would read it only up to the NUL.
int openForReading(const std::string& name) {
  if (name.find('\0') != std::string::npos) {
    // No system call runs here to set errno, and the caller looks there for the reason.
    errno = ENOENT;
    return -1;
  }
  return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
}

}  // namespace

LineReader::LineReader(const std::string& name, size_t longest)
    : fd_(openForReading(name)),
      longest_(longest),
      // Left uninitialised: a short file touches only the pages its read fills.
      chunk_(std::make_unique_for_overwrite<char[]>(kChunk)) {}

LineReader::LineReader(std::streambuf& in, size_t longest) : stream_(&in), longest_(longest) {}

LineReader::~LineReader() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with descriptor -1 and no stream, so its destructor closes nothing and
// opened() is false there.
LineReader::LineReader(LineReader&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      stream_(std::exchange(other.stream_, nullptr)),
      longest_(other.longest_),
      afterRead_(std::move(other.afterRead_)),
      chunk_(std::move(other.chunk_)),
      next_(other.next_),
      chunkEnd_(other.chunkEnd_),
      chunkOffset_(other.chunkOffset_),
      line_(std::move(other.line_)),
      chunkLine_(other.chunkLine_),
      nextLineFeed_(other.nextLineFeed_),
      nextCarriageReturn_(other.nextCarriageReturn_),
      skipLineFeed_(other.skipLineFeed_),
      ended_(other.ended_),
      failed_(other.failed_),
      stop_(other.stop_) {}

LineReader& LineReader::operator=(LineReader&& other) noexcept {
  // Without this test, assigning a reader to itself would close the file it goes on using.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    stream_ = std::exchange(other.stream_, nullptr);
    longest_ = other.longest_;
    afterRead_ = std::move(other.afterRead_);
    chunk_ = std::move(other.chunk_);
    next_ = other.next_;
    chunkEnd_ = other.chunkEnd_;
    chunkOffset_ = other.chunkOffset_;
    line_ = std::move(other.line_);
    chunkLine_ = other.chunkLine_;
    nextLineFeed_ = other.nextLineFeed_;
    nextCarriageReturn_ = other.nextCarriageReturn_;
    skipLineFeed_ = other.skipLineFeed_;
    ended_ = other.ended_;
    failed_ = other.failed_;
    stop_ = other.stop_;
  }
  return *this;
}

bool LineReader::fill() {
  if (next_ < chunkEnd_) return true;
  if (ended_) return false;
  // Must come before chunkEnd_ is cleared: after a first piece of 65536 bytes the next one begins
  // at offset 65536, and position() counts from there.
  chunkOffset_ += static_cast<off_t>(chunkEnd_);
  next_ = 0;
  chunkEnd_ = 0;
  // Both places index the old piece and mean nothing in the new one.
  nextLineFeed_ = kUnknown;
  nextCarriageReturn_ = kUnknown;
  // A file that did not open therefore gives End, not Failed; only opened() tells the difference.
  if (fd_ < 0) return false;
  ssize_t n = 0;
  do {
    n = ::read(fd_, chunk_.get(), kChunk);
    if (afterRead_) afterRead_();
  } while (n < 0 && errno == EINTR);
  if (n < 0) failed_ = true;
  if (n <= 0) return false;
  chunkEnd_ = static_cast<size_t>(n);
  return true;
}

LineReader::Next LineReader::nextFromStream() {
  // One line only, taken from the stream's own buffer: what follows it stays in the stream.
  using Traits = std::char_traits<char>;
  ended_ = false;
  for (int c = stream_->sbumpc();; c = stream_->sbumpc()) {
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (c == '\n') continue;
    }
    if (c == Traits::eof()) {
      ended_ = true;
      return line_.empty() ? Next::End : Next::Line;
    }
    if (c == '\n') return Next::Line;
    // in_avail() is asked first because sgetc() on an empty buffer would wait for input, although
    // the line is already complete.
    if (c == '\r') {
      // The LF of a CR LF is taken with it when it is there; one still to come is dropped then.
      if (stream_->in_avail() > 0 && stream_->sgetc() == '\n') {
        stream_->sbumpc();
      } else {
        skipLineFeed_ = true;
      }
      return Next::Line;
    }
    // With a longest of 3, "abc" and its line end pass, while the "d" of "abcd" ends the reading.
    if (line_.size() == longest_) {
      ended_ = true;
      stop_ = Next::TooLong;
      return stop_;
    }
    line_.push_back(Traits::to_char_type(c));
  }
}

// In the piece "ab\ncd\r" the LF is found at 2 and the CR at 5. Once next_ is 3, the LF is looked
// for again and gives 6 (chunkEnd_, none left), while the 5 still holds.
size_t LineReader::findInChunk(size_t& cached, char c) const {
  if (cached == kUnknown || cached < next_) {
    const void* at = std::memchr(chunk_.get() + next_, c, chunkEnd_ - next_);
    cached = at == nullptr ? chunkEnd_
                           : static_cast<size_t>(static_cast<const char*>(at) - chunk_.get());
  }
  return cached;
}

LineReader::Next LineReader::next() {
  line_.clear();
  chunkLine_ = {};
  if (stop_ == Next::TooLong) return stop_;
  if (stream_ != nullptr) return nextFromStream();
  if (ended_) return stop_;
  // Tells a last line without its line end from no line at all: "abc" gives Line and then End, but
  // after "abc\n" the next call gives End at once.
  bool any = false;
  for (;;) {
    if (!fill()) {
      ended_ = true;
      stop_ = failed_ ? Next::Failed : Next::End;
      return any && !failed_ ? Next::Line : stop_;
    }
    // Looked at only after fill(), as the CR may have been the last byte of the piece before.
    if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (chunk_[next_] == '\n') {
        ++next_;
        continue;
      }
    }
    // The first LF and the first CR from here on, each looked for once a piece.
    const size_t lineEnd =
        std::min(findInChunk(nextLineFeed_, '\n'), findInChunk(nextCarriageReturn_, '\r'));
    const size_t n = lineEnd - next_;
    if (line_.size() + n > longest_) {
      ended_ = true;
      stop_ = Next::TooLong;
      line_.clear();
      return stop_;
    }
    any = true;
    if (lineEnd != chunkEnd_ && line_.empty()) {
      // The whole line lies in the piece: it is read from there, without a copy.
      chunkLine_ = std::string_view(chunk_.get() + next_, n);
    } else {
      line_.append(chunk_.get() + next_, n);
    }
    next_ = lineEnd;
    if (lineEnd != chunkEnd_) {
      skipLineFeed_ = chunk_[lineEnd] == '\r';
      ++next_;
      return Next::Line;
    }
  }
}

// The LF taken here is one that next() would drop as well, so asking changes no line.
bool LineReader::holdsInput() {
  if (stream_ != nullptr) {
    if (skipLineFeed_ && stream_->in_avail() > 0 && stream_->sgetc() == '\n') {
      skipLineFeed_ = false;
      stream_->sbumpc();
    }
    return stream_->in_avail() > 0;
  }
  if (skipLineFeed_ && next_ < chunkEnd_ && chunk_[next_] == '\n') {
    skipLineFeed_ = false;
    ++next_;
  }
  return next_ < chunkEnd_;
}

// In "a\r\nb" the place after "a" is offset 2 with the flag set; without the flag, a reader coming
// back there would find an empty line before "b".
LineReader::Position LineReader::position() const {
  return Position{chunkOffset_ + static_cast<off_t>(next_), skipLineFeed_};
}

bool LineReader::seek(Position at) {
  // A pipe cannot be moved in, and then the reader's state stays as it was.
  if (fd_ < 0 || ::lseek(fd_, at.offset, SEEK_SET) != at.offset) return false;
  chunkOffset_ = at.offset;
  next_ = 0;
  chunkEnd_ = 0;
  nextLineFeed_ = kUnknown;
  nextCarriageReturn_ = kUnknown;
  chunkLine_ = {};
  line_.clear();
  skipLineFeed_ = at.afterCarriageReturn;
  ended_ = false;
  failed_ = false;
  stop_ = Next::End;
  return true;
}

}  // namespace korvelin
