/*
 * Keeps the number of the last committed command in a tiny file of two checked slots.
 * createEmpty() makes the file, open() gives an owner of its descriptor, and write() overwrites
 * one slot in place. readWitness() needs no such owner: it opens the file itself, drops a slot
 * whose check does not match and returns the higher of the numbers left. Numbers are stored in the
 * machine's own byte order.
 */
#include "journal/journal_witness.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace korvelin {

namespace {

constexpr std::size_t kSlotSize = 16;
constexpr std::size_t kSlots = 2;
// Mixed into a slot's check, so that a slot of zeros is not whole.
constexpr std::uint64_t kCheckSeed = 0x4B564A4C57544E53ULL;

std::uint64_t check(std::uint64_t command) {
  // A 64-bit mix (splitmix64's finaliser) of the number and the seed.
  std::uint64_t z = command ^ kCheckSeed;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace

std::filesystem::path witnessPath(const std::filesystem::path& journal) {
  std::filesystem::path p = journal;
  p += kWitnessSuffix;
  return p;
}

JournalWitness::~JournalWitness() {
  if (fd_ >= 0) ::close(fd_);
}

JournalWitness::JournalWitness(JournalWitness&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writes_(other.writes_) {}

JournalWitness& JournalWitness::operator=(JournalWitness&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    writes_ = other.writes_;
  }
  return *this;
}

bool JournalWitness::createEmpty(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  return ::close(fd) == 0;
}

JournalWitness JournalWitness::open(const std::filesystem::path& path) {
  JournalWitness w;
  w.fd_ = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  return w;
}

void JournalWitness::write(std::uint64_t command) {
  if (fd_ < 0) return;
  std::array<unsigned char, kSlotSize> slot{};
  const std::uint64_t sum = check(command);
  std::memcpy(slot.data(), &command, sizeof command);
  std::memcpy(slot.data() + sizeof command, &sum, sizeof sum);
  // The count starts at 0 for each opened witness, so its writes go to offsets 0, 16, 0, 16 and so
  // on.
  const auto at = static_cast<off_t>((writes_++ % kSlots) * kSlotSize);
  // A witness that could not be written lags behind, which is allowed.
  [[maybe_unused]] const ssize_t n = ::pwrite(fd_, slot.data(), slot.size(), at);
}

std::optional<std::uint64_t> readWitness(const std::filesystem::path& path, int& error) {
  error = 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    // Want of memory or descriptors and a device error are the system's trouble and go into
    // `error`; a missing file, or a symbolic link, leaves it 0.
    if (errno == ENOMEM || errno == EIO || errno == ENFILE || errno == EMFILE) error = errno;
    return std::nullopt;
  }
  // One byte more than two slots: a longer file fills the buffer at 33 bytes and so fails the
  // length check below.
  std::array<unsigned char, kSlotSize * kSlots + 1> data{};
  std::size_t size = 0;
  for (;;) {
    const ssize_t n = ::read(fd, data.data() + size, data.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0 || (size += static_cast<std::size_t>(n)) == data.size()) break;
  }
  ::close(fd);
  if (size == 0) return std::uint64_t{0};
  if (size != kSlotSize && size != kSlotSize * kSlots) return std::nullopt;
  std::optional<std::uint64_t> named;
  for (std::size_t at = 0; at < size; at += kSlotSize) {
    std::uint64_t command = 0;
    std::uint64_t sum = 0;
    std::memcpy(&command, data.data() + at, sizeof command);
    std::memcpy(&sum, data.data() + at + sizeof command, sizeof sum);
    // Slots naming 7 and 8 give 8; if the write of 8 was torn, its check fails and 7 is given.
    if (sum == check(command) && (!named || command > *named)) named = command;
  }
  return named;
}

}  // namespace korvelin
