#pragma once

// Writing a file as a whole. The text goes to a temporary file beside the target, which
// replaces the target only when everything was written; a failure leaves an existing file as
// it was. A target that exists and is not a regular file (a device, a pipe) is written in
// place, never replaced.

#include <filesystem>
#include <string>
#include <string_view>

namespace korvelin {

// Writes all of `bytes` to `fd`, again after a signal broke a write off; false when a write
// fails (errno tells why) or writes nothing.
bool writeWhole(int fd, std::string_view bytes);

class AtomicFile {
 public:
  explicit AtomicFile(std::filesystem::path target);
  ~AtomicFile();  // an uncommitted temporary file is removed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // False once opening or any write has failed.
  bool ok() const;
  // Writes `text` at once (after any text appended before it), so that a failure shows in
  // ok() straight after the call.
  void write(std::string_view text);
  // Gathers `text` for writing: the file is written a buffer of 64 KiB at a time, so a file
  // written line by line costs one system call a buffer; a failure shows in ok() once the
  // buffer was written, at the latest in commit().
  void append(std::string_view text);
  // Flushes, closes and puts the file in place; false on any failure (the target is then
  // unchanged, unless it is written in place).
  bool commit();

 private:
  void discard();
  // Writes the text in pending_ and empties it.
  void writePending();
  void writeOut(std::string_view text);

  std::string pending_;  // appended text not yet written

  std::filesystem::path target_;     // where the file ends up (a link resolved)
  std::filesystem::path temporary_;  // empty when writing in place
  int fd_ = -1;
  bool failed_ = false;
  bool committed_ = false;
};

}  // namespace korvelin
