#include "platform/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <random>
#include <string>

namespace korvelin {

namespace fs = std::filesystem;

namespace {

// The most appended text held before it is written.
constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

// Creates a new, empty temporary file in `folder` (the current folder when empty); its name
// is returned in `path`. The usual creation mode applies, as for any new file. The name holds
// the process number and a random number, drawn again when a file of that name exists.
int createTemporary(const fs::path& folder, fs::path& path) {
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    path = folder /
           (".korvelin-" + std::to_string(::getpid()) + "-" + std::to_string(random()) + ".tmp");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

}  // namespace

bool writeWhole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

AtomicFile::AtomicFile(fs::path target) : target_(std::move(target)) {
  // A name holding a NUL names no file: the system would take it only up to the NUL.
  if (!target_.has_filename() || target_.native().find('\0') != std::string::npos) {
    failed_ = true;
    return;
  }
  struct stat existing {};
  const bool exists = ::stat(target_.c_str(), &existing) == 0;
  if (!exists && errno != ENOENT) {
    // A name the system refuses (too long, a file where a folder should be, no access): said
    // at once, before anything is written.
    failed_ = true;
    return;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe is written where it stands; a folder refuses to open.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    failed_ = fd_ < 0;
    return;
  }
  if (exists) {
    // A link to a file: the file it names is replaced and the link stays as it was.
    std::error_code ec;
    if (fs::is_symlink(target_, ec)) {
      fs::path real = fs::canonical(target_, ec);
      if (!ec) target_ = std::move(real);
    }
  }
  fd_ = createTemporary(target_.parent_path(), temporary_);
  if (fd_ < 0) {
    temporary_.clear();
    failed_ = true;
    return;
  }
  if (exists) {
    // The replacement keeps the old file's permissions and, where allowed, its owner; a
    // file that cannot be given away stays with the user who writes it.
    [[maybe_unused]] const int mode = ::fchmod(fd_, existing.st_mode & 07777);
    [[maybe_unused]] const int owner = ::fchown(fd_, existing.st_uid, existing.st_gid);
  }
}

AtomicFile::~AtomicFile() {
  if (!committed_) discard();
}

bool AtomicFile::ok() const { return !failed_; }

void AtomicFile::write(std::string_view text) {
  writePending();
  writeOut(text);
}

void AtomicFile::append(std::string_view text) {
  if (failed_ || fd_ < 0) return;
  if (pending_.size() + text.size() > kBufferBytes) {
    writePending();
    if (text.size() >= kBufferBytes) return writeOut(text);
  }
  pending_.reserve(kBufferBytes);
  pending_.append(text);
}

void AtomicFile::writePending() {
  writeOut(pending_);
  pending_.clear();
}

void AtomicFile::writeOut(std::string_view text) {
  if (failed_ || fd_ < 0) return;
  if (!writeWhole(fd_, text)) failed_ = true;
}

bool AtomicFile::commit() {
  if (committed_) return true;
  writePending();
  if (failed_ || fd_ < 0) {
    failed_ = true;
    discard();
    return false;
  }
  const bool inPlace = temporary_.empty();
  bool done = inPlace || ::fsync(fd_) == 0;
  done = ::close(fd_) == 0 && done;
  fd_ = -1;
  if (done && !inPlace) done = ::rename(temporary_.c_str(), target_.c_str()) == 0;
  if (!done) {
    failed_ = true;
    discard();
    return false;
  }
  temporary_.clear();
  committed_ = true;
  return true;
}

void AtomicFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace korvelin
