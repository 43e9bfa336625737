#pragma once

// The text lines of a file, a pipe or a stream, read the one way every reader of the program
// reads them: LF, CR LF and a lone CR each end a line (a CR LF split between two reads is one
// line end), the last line may lack its line end, and every other byte, NUL included, is a
// byte of its line. A line longer than the reader's longest is not text: the reading ends
// there (TooLong), so that a file without line ends (or a device such as /dev/zero)
// cannot take up memory or time without bound. The bytes go through one buffer read ahead and
// one line buffer, both reused: reading a line allocates nothing once they have grown, and a
// line that lies whole in the buffer read ahead is not copied at all.

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <streambuf>
#include <string>
#include <string_view>

namespace korvelin {

class LineReader {
 public:
  enum class Next { Line, End, TooLong, Failed };

  // The longest line of a file read as text unless the reader is given its own.
  static constexpr size_t kLongestLine = size_t{64} * 1024;

  // Where a line begins in a file, to come back to (seek).
  struct Position {
    off_t offset = 0;
    bool afterCarriageReturn = false;  // a LF there still belongs to the line before
  };

  // The file `name`, opened for reading (a folder opens, and its first read fails; a name
  // holding a NUL does not open); opened() tells whether that worked, errno why not.
  explicit LineReader(const std::string& name, size_t longest = kLongestLine);
  // The lines of a stream (standard input's buffer, a test's string): each read takes one line
  // from the stream and leaves the rest in it, and a stream that has ended may go on (a test's
  // string given more lines); only a line too long ends it for good.
  explicit LineReader(std::streambuf& in, size_t longest = kLongestLine);
  ~LineReader();
  LineReader(LineReader&& other) noexcept;
  LineReader& operator=(LineReader&& other) noexcept;
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  bool opened() const { return fd_ >= 0 || stream_ != nullptr; }

  // Reads the next line into line(). End at the end of the input; Failed when a read fails (a
  // folder, an I/O error); TooLong for a line longer than the longest, after which the input
  // has ended. Once it has given End, TooLong or Failed, every further read gives it again.
  Next next();
  // The line the last next() read, without its line end; valid until the next call.
  std::string_view line() const { return chunkLine_.data() != nullptr ? chunkLine_ : line_; }

  // A file only: called after each read of a piece, and after each read a signal broke off:
  // a long file, or a pipe fed slowly, lets a signal be acted on while it is read.
  void callAfterEachRead(std::function<void()> call) { afterRead_ = std::move(call); }

  // Whether input already read ahead waits (a LF that only ends the line before does not
  // count): the next line, or part of it, comes without a read.
  bool holdsInput();
  // The last read found the end of the input (or a failure).
  bool ended() const { return ended_; }

  // A file only: where the next line begins, and back to such a place; false when the file
  // cannot be read from there.
  Position position() const;
  bool seek(Position at);

 private:
  // Makes bytes of the file ready from next_ on; false at its end or after a failure.
  bool fill();
  // Where the first `c` at or after next_ stands in chunk_ (chunkEnd_ when there is none),
  // from `cached` while that still holds: each byte of a piece is looked at once for each of
  // the two line ends, whatever the lines' lengths.
  size_t findInChunk(size_t& cached, char c) const;
  Next nextFromStream();

  int fd_ = -1;
  std::streambuf* stream_ = nullptr;
  size_t longest_;
  std::function<void()> afterRead_;
  std::unique_ptr<char[]> chunk_;  // a file's: read ahead, scanned for line ends
  size_t next_ = 0;                // the next unread byte of chunk_
  size_t chunkEnd_ = 0;
  off_t chunkOffset_ = 0;  // where chunk_ begins in the file
  std::string line_;
  // The last line where it lay whole in chunk_ (whose bytes a move leaves where they are); no
  // data at all when the line is line_.
  std::string_view chunkLine_;
  static constexpr size_t kUnknown = static_cast<size_t>(-1);
  size_t nextLineFeed_ = kUnknown;
  size_t nextCarriageReturn_ = kUnknown;
  bool skipLineFeed_ = false;  // the last line ended with a CR: a LF right after it is its end
  bool ended_ = false;
  bool failed_ = false;
  Next stop_ = Next::End;  // what every read gives once the input has ended
};

}  // namespace korvelin
