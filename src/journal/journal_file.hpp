#pragma once

// The journal on disk: an SQLite database in WAL mode, locked by the session that keeps it,
// with the tables of journal_file.cpp. Writing goes through one transaction per group commit;
// reading back validates everything, so that a damaged or foreign file is only ever reported.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/precision.hpp"
#include "journal/journal_records.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

// The exclusive lock (flock) on a journal file that marks it as in use. Independent of
// SQLite's own locks; held from before SQLite opens the file until after it has closed it.
class JournalLock {
 public:
  enum class Probe { None, Acquired, InUse, Unusable };
  enum class Created { Yes, Exists, Failed };

  JournalLock() = default;
  ~JournalLock() { release(); }
  JournalLock(JournalLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  JournalLock& operator=(JournalLock&& other) noexcept;

  // Looks at the journal at `path` without changing it: none there, another session holds it,
  // or it is not a regular file we can open (Unusable); otherwise this lock is taken.
  Probe probe(const std::filesystem::path& path);
  // Creates an empty journal file, mode 0600, already locked: it is made under a private
  // name and linked into place, so that no other session ever sees it unlocked.
  Created create(const std::filesystem::path& path);
  bool held() const { return fd_ >= 0; }
  void release();

 private:
  int fd_ = -1;
};

// The side files SQLite keeps beside a database file.
inline constexpr std::array<const char*, 3> kSideFileSuffixes = {"-wal", "-shm", "-journal"};

// What one group commit writes.
struct JournalBatch {
  std::vector<std::pair<int, PointRecord>> points;
  std::vector<std::pair<int, double>> registers;  // register slot, value
  std::optional<PlotState> plot;
  // The undo steps: those outside [firstStep, lastStep] are gone, the ones listed are written
  // again as they stand, and the steps from firstUndone on are on the redo list.
  bool stepsChanged = false;
  std::int64_t firstStep = 0;
  std::int64_t lastStep = 0;
  std::int64_t firstUndone = 0;
  std::vector<const UndoStep*> steps;
  std::int64_t commitTime = 0;
};

class JournalFile {
 public:
  // A new journal at `path`, created, locked and holding the empty schema, the precision
  // mode and the store's size. Null when it cannot be made; `created` tells whether it
  // existed already.
  static std::unique_ptr<JournalFile> create(const std::filesystem::path& path,
                                             bool doublePrecision, int highestPoint,
                                             JournalLock::Created& created);
  // The existing journal at `path`, locked by `lock`, opened to go on writing into it. Null when
  // it cannot be opened for writing.
  static std::unique_ptr<JournalFile> open(const std::filesystem::path& path, JournalLock lock);

  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Writes the batch as one transaction; raises SqliteError (the transaction rolled back)
  // when it cannot.
  void write(const JournalBatch& batch);
  // Closes the journal and removes it with its side files (the clean end of a session).
  void remove();
  // Closes the journal, keeping it for a restore.
  void close();

 private:
  struct Connection;
  JournalFile(std::filesystem::path path, JournalLock lock, std::unique_ptr<Connection> c);

  std::filesystem::path path_;
  JournalLock lock_;
  std::unique_ptr<Connection> connection_;
};

// Reads the journal at `path` (already locked by the caller) without changing it; nullopt
// when it is damaged or was not written by this program.
std::optional<JournalContents> readJournal(const std::filesystem::path& path);

// Renames the journal at `path` (locked by the caller) to `path` + ".OLD", replacing an older
// one; its side files are checkpointed into it first, or move along with it. False when it
// could not be renamed.
bool moveJournalAside(const std::filesystem::path& path);

// The name of the journal set aside.
std::filesystem::path asidePath(const std::filesystem::path& path);

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
