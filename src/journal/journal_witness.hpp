#pragma once

// The witness of a journal: a small file beside it, outside SQLite's write-ahead log, that
// names the last command committed. It is written after each commit has been synced, so it
// can lag behind the journal after a power cut but never run ahead of it: a journal that holds
// fewer commands than its witness names lost commits, and is damaged.
//
// The file holds two slots of 16 bytes, each a command number and a check of it, written in
// turn, so that a write torn by a crash leaves the other slot whole. An empty file names no
// command (a journal just made).

#include <cstdint>
#include <filesystem>
#include <optional>

namespace korvelin {

// The suffix of the witness beside its journal.
inline constexpr const char* kWitnessSuffix = "-seq";

std::filesystem::path witnessPath(const std::filesystem::path& journal);

class JournalWitness {
 public:
  JournalWitness() = default;
  ~JournalWitness();
  JournalWitness(JournalWitness&& other) noexcept;
  JournalWitness& operator=(JournalWitness&& other) noexcept;
  JournalWitness(const JournalWitness&) = delete;
  JournalWitness& operator=(const JournalWitness&) = delete;

  // Makes an empty witness at `path`, mode 0600; false when it cannot be made.
  static bool createEmpty(const std::filesystem::path& path);
  // Opens the witness at `path` to write it; an unusable witness when it cannot be opened.
  static JournalWitness open(const std::filesystem::path& path);

  bool usable() const { return fd_ >= 0; }
  // Names `command` as the last committed (not synced: a witness may lag behind).
  void write(std::uint64_t command);

 private:
  int fd_ = -1;
  std::uint64_t writes_ = 0;
};

// What a witness names: the last committed command (0 for an empty witness), or nullopt when
// the file is missing or neither slot is whole. `error` gets the reason a read failed for
// lack of memory or an input-output error (0 otherwise), which says nothing of the journal.
std::optional<std::uint64_t> readWitness(const std::filesystem::path& path, int& error);

}  // namespace korvelin
