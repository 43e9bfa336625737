#pragma once

// The journal on disk: an SQLite database in WAL mode, locked by the session that keeps it,
// with the tables of journal_file.cpp, every record carrying a checksum, and a witness file
// naming its last commit. Writing goes through one transaction per group commit; reading back
// validates everything, so that a damaged or foreign file is only ever reported.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "journal/journal_records.hpp"
#include "journal/journal_witness.hpp"

namespace korvelin {

// The exclusive lock (flock) on a journal file that marks it as in use. Independent of
// SQLite's own locks; held from before SQLite opens the file until after it has closed it.
class JournalLock {
 public:
  enum class Probe { None, Acquired, InUse, Unusable };

  JournalLock() = default;
  ~JournalLock() { release(); }
  JournalLock(JournalLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  JournalLock& operator=(JournalLock&& other) noexcept;

  // Looks at the journal at `path` without changing it: none there, another session holds it,
  // or it is not a regular file we can open (Unusable); otherwise this lock is taken.
  Probe probe(const std::filesystem::path& path);
  // Creates a new file at `path` (which must not exist), mode 0600, and locks it.
  bool createLocked(const std::filesystem::path& path);
  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void release();

 private:
  int fd_ = -1;
};

// The side files beside a journal: SQLite's, and the witness of its last commit.
inline constexpr std::array<const char*, 4> kSideFileSuffixes = {"-wal", "-shm", "-journal",
                                                                 "-seq"};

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
  LastCommand last;  // the newest command the batch holds
};

// Why a journal could not be created or opened.
enum class JournalCreated { Yes, Exists, Failed };

class JournalFile {
 public:
  // A new journal at `path`, holding the empty schema, the precision mode, the store's size
  // and the job's foot, with its witness. It is made under a temporary name, synced and renamed
  // into place, so that no journal is ever seen half made. Null when it cannot be made; `created`
  // tells whether one existed already.
  static std::unique_ptr<JournalFile> create(const std::filesystem::path& path,
                                             bool doublePrecision, int highestPoint,
                                             bool usSurveyFoot, JournalCreated& created);
  // The existing journal at `path`, locked by `lock`, opened to go on writing into it. Null when
  // it cannot be opened for writing.
  static std::unique_ptr<JournalFile> open(const std::filesystem::path& path, JournalLock lock);

  ~JournalFile();
  JournalFile(const JournalFile&) = delete;
  JournalFile& operator=(const JournalFile&) = delete;

  // Writes the batch as one transaction, synced, then names its last command in the witness;
  // raises SqliteError (the transaction rolled back) when it cannot.
  void write(const JournalBatch& batch);
  // The undo step `id` as the journal holds it; nullopt when it is missing or fails its
  // checksum.
  std::optional<UndoStep> readStep(std::int64_t id);
  // The clean end of a session: the journal records that the session ended, then it is
  // removed, the side files after it, so that whatever a crash leaves on the way is known as
  // ended or is a side file without its journal.
  void remove();
  // Closes the journal, keeping it for a restore.
  void close();

 private:
  struct Connection;
  JournalFile(std::filesystem::path path, JournalLock lock, std::unique_ptr<Connection> c);

  std::filesystem::path path_;
  JournalLock lock_;
  std::unique_ptr<Connection> connection_;
  JournalWitness witness_;
};

// A journal read back at start-up.
struct JournalReading {
  enum class Kind {
    Good,     // `contents` holds the unfinished session
    Ended,    // the session ended cleanly and was about to remove it
    Damaged,  // it fails a check: never restored
    NotRead,  // the system could not read it (no room, no memory): `error` says why
  };
  Kind kind = Kind::Damaged;
  int error = 0;
  JournalContents contents;
};

// Reads the journal at `path` (already locked by the caller) and its witness without
// changing them.
JournalReading readJournal(const std::filesystem::path& path);

// Removes the journal at `path` and its side files (a journal that ended, or leftovers).
void removeJournal(const std::filesystem::path& path);
// Removes side files at `path` that have no journal beside them.
void removeLeftoverSideFiles(const std::filesystem::path& path);

// Renames the journal at `path` (locked by the caller), with its side files, to the first
// free name of `path`.OLD, `path`.OLD.2, `path`.OLD.3, ...: a journal set aside is never
// overwritten. A journal that passed its checks (`healthy`) is checkpointed into one file
// first; a damaged one moves exactly as it is. Returns the name used; nullopt when it could not
// be renamed.
std::optional<std::filesystem::path> moveJournalAside(const std::filesystem::path& path,
                                                      bool healthy);

}  // namespace korvelin
