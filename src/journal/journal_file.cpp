#include "journal/journal_file.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>

#include "journal/record_sum.hpp"
#include "journal/sqlite_db.hpp"
#include "platform/atomic_file.hpp"

namespace korvelin {

namespace fs = std::filesystem;

namespace {

// "KVJL": marks the database as a journal of this program.
constexpr std::int64_t kApplicationId = 0x4B564A4C;
// Version 2: every record carries its checksum. A journal of version 1 has none and is never
// restored.
constexpr std::int64_t kFormatVersion = 2;
constexpr std::string_view kFormatName = "KORVELIN JOURNAL";
// More steps than a journal of ours ever keeps: a file claiming more is not ours.
constexpr std::size_t kMostStoredSteps = 10000;
// The most journals set aside under one name.
constexpr int kMostAsideNames = 1000;

// The tables. Points and registers hold the value of every slot a command has written (the
// others are as at the start of a session); the elevation and description columns carry the
// point attributes. Registers are slots 0 to 99 (angles) and 100 to 199 (distances). A plot
// list is its entries as text, "0,1,2,-3,4". The undo steps keep both sides of each change;
// meta's first_undone names the first step on the redo list. Every row's last column is the
// checksum of the others (record_sum).
// Each statement is written over several adjacent literals.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr std::string_view kSchema[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value ANY, sum INTEGER NOT NULL) STRICT",
    "CREATE TABLE points(number INTEGER PRIMARY KEY, north REAL NOT NULL, east REAL NOT NULL,"
    " elevation REAL, description TEXT, sum INTEGER NOT NULL) STRICT",
    "CREATE TABLE registers(slot INTEGER PRIMARY KEY, value REAL NOT NULL,"
    " sum INTEGER NOT NULL) STRICT",
    "CREATE TABLE steps(id INTEGER PRIMARY KEY, mnemonic TEXT NOT NULL,"
    " plot_before TEXT, plot_after TEXT, sum INTEGER NOT NULL) STRICT",
    "CREATE TABLE step_points(step INTEGER NOT NULL, number INTEGER NOT NULL,"
    " before_north REAL NOT NULL, before_east REAL NOT NULL, before_elevation REAL,"
    " before_description TEXT, after_north REAL NOT NULL, after_east REAL NOT NULL,"
    " after_elevation REAL, after_description TEXT, sum INTEGER NOT NULL,"
    " PRIMARY KEY(step, number)) STRICT, WITHOUT ROWID",
    "CREATE TABLE step_registers(step INTEGER NOT NULL, slot INTEGER NOT NULL,"
    " before REAL NOT NULL, after REAL NOT NULL, sum INTEGER NOT NULL,"
    " PRIMARY KEY(step, slot)) STRICT, WITHOUT ROWID",
};
// NOLINTEND(bugprone-suspicious-missing-comma)
constexpr std::string_view kTables[] = {"meta",  "points",      "registers",
                                        "steps", "step_points", "step_registers"};

fs::path withSuffix(const fs::path& path, std::string_view suffix) {
  fs::path p = path;
  p += std::string(suffix);
  return p;
}

void removeSideFiles(const fs::path& path) {
  for (const char* suffix : kSideFileSuffixes)
    ::unlink(withSuffix(path, suffix).c_str());
}

// A journal being made is named `path`.PID.new until it is complete.
constexpr std::string_view kNewSuffix = ".new";

fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// Renames `from` to `to` unless `to` exists, in one step where the file system can (so that a
// crash leaves one name or the other), else by a link and an unlink.
bool renameNoReplace(const fs::path& from, const fs::path& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

bool syncFolder(const fs::path& path) {
  const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

std::string plotText(const PlotState& plot) {
  std::string text;
  for (int e : plot.entries) {
    if (!text.empty()) text += ',';
    text += std::to_string(e);
  }
  return text;
}

// Journals being made under `path`'s name by a process that was killed before it put its
// journal in place: a temporary file nobody holds locked, or a side file of one that is gone.
void removeStaleTemporaries(const fs::path& path) {
  std::error_code ec;
  const std::string prefix = path.filename().string() + ".";
  for (fs::directory_iterator entry(folderOf(path), ec), end; !ec && entry != end;
       entry.increment(ec)) {
    const std::string name = entry->path().filename().string();
    if (!name.starts_with(prefix)) continue;
    const std::size_t suffix = name.find(kNewSuffix, prefix.size());
    if (suffix == std::string::npos) continue;
    const std::string_view pid =
        std::string_view(name).substr(prefix.size(), suffix - prefix.size());
    if (pid.empty() || pid.find_first_not_of("0123456789") != std::string_view::npos) continue;
    const fs::path temporary = folderOf(path) / name.substr(0, suffix + kNewSuffix.size());
    if (name.size() > suffix + kNewSuffix.size()) {
      // A side file: stale once its temporary journal is gone.
      struct stat st {};
      if (::lstat(temporary.c_str(), &st) != 0 && errno == ENOENT) ::unlink(entry->path().c_str());
      continue;
    }
    JournalLock lock;
    if (lock.probe(temporary) == JournalLock::Probe::Acquired) removeJournal(temporary);
  }
}

// ---- checksums ----------------------------------------------------------------------------

RecordSum& addPoint(RecordSum& sum, const PointRecord& r) {
  return sum.add(r.at.north).add(r.at.east).add(r.elevation).add(r.description);
}

std::int64_t pointSum(int number, const PointRecord& r) {
  RecordSum sum("points");
  return addPoint(sum.add(number), r).value();
}

std::int64_t registerSum(int slot, double value) {
  return RecordSum("registers").add(slot).add(value).value();
}

std::int64_t metaSum(std::string_view key, std::string_view value) {
  return RecordSum("meta").add(key).add(value).value();
}

std::int64_t metaSum(std::string_view key, std::int64_t value) {
  return RecordSum("meta").add(key).add(value).value();
}

std::optional<std::string> optionalPlotText(const std::optional<PlotState>& plot) {
  if (!plot) return std::nullopt;
  return plotText(*plot);
}

std::int64_t stepSum(std::int64_t id, std::string_view mnemonic,
                     const std::optional<std::string>& before,
                     const std::optional<std::string>& after) {
  return RecordSum("steps").add(id).add(mnemonic).add(before).add(after).value();
}

std::int64_t stepPointSum(std::int64_t step, const PointChange& c) {
  RecordSum sum("step_points");
  sum.add(step).add(c.number);
  addPoint(sum, c.before);
  return addPoint(sum, c.after).value();
}

std::int64_t stepRegisterSum(std::int64_t step, const RegisterChange& c) {
  return RecordSum("step_registers").add(step).add(c.slot).add(c.before).add(c.after).value();
}

// ---- connections --------------------------------------------------------------------------

// A connection that writes: the journal in WAL mode, held exclusively (set before anything
// is read, so that SQLite needs no shared-memory side file), and each commit synced to disk
// before it counts.
Database openForWriting(const fs::path& path) {
  Database db(path.string(), Database::Mode::ReadWrite);
  db.execute("PRAGMA trusted_schema=OFF");
  db.execute("PRAGMA locking_mode=EXCLUSIVE");
  db.execute("PRAGMA synchronous=FULL");
  Statement mode = db.prepare("PRAGMA journal_mode=WAL");
  if (!mode.step() || mode.text(0) != "wal") throw SqliteError("WAL mode refused");
  mode.reset();
  return db;
}

class MetaWriter {
 public:
  explicit MetaWriter(const Database& db)
      : set_(db.prepare("INSERT OR REPLACE INTO meta(key, value, sum) VALUES(?1, ?2, ?3)")) {}
  void text(std::string_view key, std::string_view value) {
    set_.bind(1, key).bind(2, value).bind(3, metaSum(key, value)).run();
  }
  void integer(std::string_view key, std::int64_t value) {
    set_.bind(1, key).bind(2, value).bind(3, metaSum(key, value)).run();
  }

 private:
  Statement set_;
};

// The foot a journal is kept in, as meta's "foot" names it; a journal without the key was
// kept before the US survey foot could be chosen, in international feet.
constexpr std::string_view kInternationalFoot = "INTERNATIONAL";
constexpr std::string_view kUsSurveyFoot = "US SURVEY";

void createSchema(const Database& db, bool doublePrecision, int highestPoint, bool usSurveyFoot) {
  db.execute("BEGIN IMMEDIATE");
  db.execute("PRAGMA application_id = " + std::to_string(kApplicationId));
  db.execute("PRAGMA user_version = " + std::to_string(kFormatVersion));
  for (std::string_view sql : kSchema)
    db.execute(sql);
  MetaWriter meta(db);
  meta.text("format", kFormatName);
  meta.text("precision", doublePrecision ? "DOUBLE" : "SINGLE");
  meta.integer("points", highestPoint);
  meta.text("foot", usSurveyFoot ? kUsSurveyFoot : kInternationalFoot);
  meta.text("plot", "");
  meta.integer("last_commit", 0);
  meta.integer("last_command", 0);
  meta.text("last_mnemonic", "");
  meta.integer("last_time", 0);
  meta.integer("first_undone", 1);
  meta.integer("ended", 0);
  db.execute("COMMIT");
}

// The file image of a new journal: the schema and its meta rows, in WAL mode (the file
// format's write and read versions, bytes 18 and 19 of its header, are 2).
std::string emptyJournalImage(bool doublePrecision, int highestPoint, bool usSurveyFoot) {
  const Database db(":memory:", Database::Mode::Memory);
  createSchema(db, doublePrecision, highestPoint, usSurveyFoot);
  std::string image = db.image();
  if (image.size() < 100) throw SqliteError("journal image too short");
  image[18] = 2;
  image[19] = 2;
  return image;
}

// ---- validation of what is read back -------------------------------------------------------

// Anything out of place makes the journal damaged.
void require(bool ok) {
  if (!ok) throw SqliteError("journal holds a value out of range");
}

int pointNumber(std::int64_t n, int highestPoint) {
  require(n >= 0 && n <= highestPoint);
  return static_cast<int>(n);
}

int registerSlotNumber(std::int64_t n) {
  require(n >= 0 && n < kRegisterSlots);
  return static_cast<int>(n);
}

double finiteValue(double x) {
  require(std::isfinite(x));
  return x;
}

double registerContent(int slot, double x, bool doublePrecision) {
  finiteValue(x);
  // A distance register holds a value of the journal's precision: in single precision, one that
  // a float holds exactly.
  if (isDistanceSlot(slot) && !doublePrecision) {
    require(std::fabs(x) <= static_cast<double>(std::numeric_limits<float>::max()) &&
            static_cast<double>(static_cast<float>(x)) == x);
  }
  // A combined factor is positive, or 0 for none.
  if (slot == kCombinedFactorSlot) require(x >= 0);
  return x;
}

PointRecord pointRecord(const Statement& row, int first) {
  PointRecord r{{finiteValue(row.real(first)), finiteValue(row.real(first + 1))},
                row.optionalReal(first + 2),
                row.optionalText(first + 3)};
  if (r.elevation) finiteValue(*r.elevation);
  return r;
}

PlotState parsePlot(std::string_view text, int highestPoint) {
  PlotState plot;
  while (!text.empty()) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    int value = 0;
    const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), value);
    require(ec == std::errc() && end == item.data() + item.size());
    require(value >= -highestPoint && value <= highestPoint);
    plot.entries.push_back(value);
    require(plot.entries.size() <= static_cast<std::size_t>(kMostPlotEntries));
    text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
  }
  return plot;
}

std::optional<PlotState> optionalPlot(const std::optional<std::string>& text, int highestPoint) {
  if (!text) return std::nullopt;
  return parsePlot(*text, highestPoint);
}

std::int64_t pragmaValue(const Database& db, std::string_view sql) {
  Statement s = db.prepare(sql);
  require(s.step());
  return s.integer(0);
}

// The schema must be exactly ours: the six tables and nothing that runs code of its own.
void checkSchema(const Database& db) {
  Statement s =
      db.prepare("SELECT type, name FROM sqlite_schema WHERE type IN ('table','view','trigger')");
  std::size_t tables = 0;
  while (s.step()) {
    require(s.text(0) == "table");
    const std::string name = s.text(1);
    bool known = false;
    for (std::string_view t : kTables)
      known = known || name == t;
    require(known);
    ++tables;
  }
  require(tables == std::size(kTables));
  Statement check = db.prepare("PRAGMA quick_check");
  require(check.step() && check.text(0) == "ok");
}

// The meta values, each checked against its sum.
class MetaReader {
 public:
  explicit MetaReader(const Database& db)
      : get_(db.prepare("SELECT value, sum FROM meta WHERE key = ?1")) {}
  std::string text(std::string_view key) {
    get_.bind(1, key);
    require(get_.step());
    std::string value = get_.text(0);
    require(get_.integer(1) == metaSum(key, value));
    get_.reset();
    return value;
  }
  // A text value that journals of an earlier version do not hold.
  std::optional<std::string> optionalText(std::string_view key) {
    get_.bind(1, key);
    if (!get_.step()) {
      get_.reset();
      return std::nullopt;
    }
    get_.reset();
    return text(key);
  }
  std::int64_t integer(std::string_view key) {
    get_.bind(1, key);
    require(get_.step());
    const std::int64_t value = get_.integer(0);
    require(get_.integer(1) == metaSum(key, value));
    get_.reset();
    return value;
  }

 private:
  Statement get_;
};

// Reads the step rows of `step` (its own row already read) into it, each checked.
struct StepReader {
  explicit StepReader(const Database& db)
      : points(db.prepare(
            "SELECT number, before_north, before_east, before_elevation, before_description,"
            " after_north, after_east, after_elevation, after_description, sum FROM step_points"
            " WHERE step = ?1 ORDER BY number")),
        registers(db.prepare(
            "SELECT slot, before, after, sum FROM step_registers WHERE step = ?1 ORDER BY slot")) {}

  // The columns of a steps row from `first` on: id, mnemonic, plot_before, plot_after, sum.
  UndoStep read(const Statement& row, int first, bool doublePrecision, int highestPoint) {
    UndoStep step;
    step.id = row.integer(first);
    step.mnemonic = row.text(first + 1);
    require(!step.mnemonic.empty() && step.mnemonic.size() <= 8);
    const std::optional<std::string> before = row.optionalText(first + 2);
    const std::optional<std::string> after = row.optionalText(first + 3);
    require(row.integer(first + 4) == stepSum(step.id, step.mnemonic, before, after));
    step.plotBefore = optionalPlot(before, highestPoint);
    step.plotAfter = optionalPlot(after, highestPoint);
    require(step.plotBefore.has_value() == step.plotAfter.has_value());
    points.bind(1, step.id);
    while (points.step()) {
      PointChange c{pointNumber(points.integer(0), highestPoint), pointRecord(points, 1),
                    pointRecord(points, 5)};
      require(points.integer(9) == stepPointSum(step.id, c));
      step.points.push_back(std::move(c));
    }
    points.reset();
    registers.bind(1, step.id);
    while (registers.step()) {
      const int slot = registerSlotNumber(registers.integer(0));
      const RegisterChange c{slot, registerContent(slot, registers.real(1), doublePrecision),
                             registerContent(slot, registers.real(2), doublePrecision)};
      require(registers.integer(3) == stepRegisterSum(step.id, c));
      step.registers.push_back(c);
    }
    registers.reset();
    return step;
  }

  Statement points;
  Statement registers;
};

void checkOurs(const Database& db) {
  require(pragmaValue(db, "PRAGMA application_id") == kApplicationId);
  require(pragmaValue(db, "PRAGMA user_version") == kFormatVersion);
  checkSchema(db);
}

JournalContents readContents(const Database& db, bool& ended) {
  checkOurs(db);
  JournalContents c;
  MetaReader meta(db);
  require(meta.text("format") == kFormatName);
  const std::string precision = meta.text("precision");
  require(precision == "SINGLE" || precision == "DOUBLE");
  c.doublePrecision = precision == "DOUBLE";
  // The store's size the journal was kept with.
  const std::int64_t highest = meta.integer("points");
  require(highest >= kHighestPoint && highest <= kLargestHighestPoint);
  c.highestPoint = static_cast<int>(highest);
  const std::string foot = meta.optionalText("foot").value_or(std::string(kInternationalFoot));
  require(foot == kInternationalFoot || foot == kUsSurveyFoot);
  c.usSurveyFoot = foot == kUsSurveyFoot;
  c.plot = parsePlot(meta.text("plot"), c.highestPoint);
  c.lastCommit = meta.integer("last_commit");
  const std::int64_t lastCommand = meta.integer("last_command");
  require(lastCommand >= 0);
  c.last.number = static_cast<std::uint64_t>(lastCommand);
  c.last.mnemonic = meta.text("last_mnemonic");
  require(c.last.mnemonic.size() <= 8);
  c.last.time = meta.integer("last_time");
  const std::int64_t firstUndone = meta.integer("first_undone");
  const std::int64_t endedMark = meta.integer("ended");
  require(endedMark == 0 || endedMark == 1);
  ended = endedMark == 1;

  Statement points = db.prepare(
      "SELECT number, north, east, elevation, description, sum FROM points ORDER BY number");
  while (points.step()) {
    const int number = pointNumber(points.integer(0), c.highestPoint);
    PointRecord r = pointRecord(points, 1);
    require(points.integer(5) == pointSum(number, r));
    c.points.emplace_back(number, std::move(r));
  }

  Statement registers = db.prepare("SELECT slot, value, sum FROM registers");
  while (registers.step()) {
    const int slot = registerSlotNumber(registers.integer(0));
    const double value = registerContent(slot, registers.real(1), c.doublePrecision);
    require(registers.integer(2) == registerSum(slot, value));
    c.registers[static_cast<std::size_t>(slot)] = value;
  }

  Statement steps =
      db.prepare("SELECT id, mnemonic, plot_before, plot_after, sum FROM steps ORDER BY id");
  StepReader reader(db);
  while (steps.step()) {
    require(c.steps.size() < kMostStoredSteps);
    UndoStep step = reader.read(steps, 0, c.doublePrecision, c.highestPoint);
    require(c.steps.empty() || step.id == c.steps.back().id + 1);
    c.steps.push_back(std::move(step));
  }
  if (!c.steps.empty()) {
    require(firstUndone >= c.steps.front().id && firstUndone <= c.steps.back().id + 1);
    c.undone = static_cast<std::size_t>(c.steps.back().id + 1 - firstUndone);
  }
  return c;
}

// A read that failed because the system had no room or memory for it, not because of what the
// journal holds: its reason, else 0.
int systemShortage(const SqliteError& e) {
  if (e.outOfRoom()) return e.reason();
  switch (e.systemError) {
    case ENOSPC:
    case EDQUOT:
    case ENOMEM:
    case EMFILE:
    case ENFILE:
      return e.systemError;
    default:
      return 0;
  }
}

}  // namespace

// ---- the lock ---------------------------------------------------------------------------

JournalLock& JournalLock::operator=(JournalLock&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

void JournalLock::release() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

JournalLock::Probe JournalLock::probe(const fs::path& path) {
  release();
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) return errno == ENOENT ? Probe::None : Probe::Unusable;
  if (!S_ISREG(named.st_mode)) return Probe::Unusable;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? Probe::None : Probe::Unusable;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    return e == EWOULDBLOCK ? Probe::InUse : Probe::Unusable;
  }
  // A session that ended cleanly removes its journal before it lets the lock go: the file
  // locked here may be one that no longer has its name.
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || opened.st_nlink == 0 || ::lstat(path.c_str(), &named) != 0 ||
      named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
    ::close(fd);
    return probe(path);
  }
  fd_ = fd;
  return Probe::Acquired;
}

bool JournalLock::createLocked(const fs::path& path) {
  release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    ::unlink(path.c_str());
    return false;
  }
  fd_ = fd;
  return true;
}

// ---- writing ----------------------------------------------------------------------------

struct JournalFile::Connection {
  explicit Connection(Database opened)
      : db(std::move(opened)),
        begin(db.prepare("BEGIN IMMEDIATE")),
        commit(db.prepare("COMMIT")),
        rollback(db.prepare("ROLLBACK")),
        meta(db),
        setPoint(db.prepare(
            "INSERT OR REPLACE INTO points(number, north, east, elevation, description, sum)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6)")),
        setRegister(
            db.prepare("INSERT OR REPLACE INTO registers(slot, value, sum) VALUES(?1, ?2, ?3)")),
        dropSteps(db.prepare("DELETE FROM steps WHERE id < ?1 OR id > ?2")),
        dropStepPoints(db.prepare("DELETE FROM step_points WHERE step < ?1 OR step > ?2")),
        dropStepRegisters(db.prepare("DELETE FROM step_registers WHERE step < ?1 OR step > ?2")),
        setStep(
            db.prepare("INSERT OR REPLACE INTO steps(id, mnemonic, plot_before, plot_after, sum)"
                       " VALUES(?1, ?2, ?3, ?4, ?5)")),
        clearStepPoints(db.prepare("DELETE FROM step_points WHERE step = ?1")),
        clearStepRegisters(db.prepare("DELETE FROM step_registers WHERE step = ?1")),
        addStepPoint(db.prepare(
            "INSERT INTO step_points(step, number, before_north, before_east, before_elevation,"
            " before_description, after_north, after_east, after_elevation, after_description,"
            " sum) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)")),
        addStepRegister(db.prepare("INSERT INTO step_registers(step, slot, before, after, sum)"
                                   " VALUES(?1, ?2, ?3, ?4, ?5)")) {}

  // The point columns from `first` on: north, east, elevation, description.
  static void bindPoint(Statement& s, int first, const PointRecord& r) {
    s.bind(first, r.at.north).bind(first + 1, r.at.east);
    s.bind(first + 2, r.elevation).bind(first + 3, r.description);
  }

  void writeStep(const UndoStep& step) {
    clearStepPoints.bind(1, step.id).run();
    clearStepRegisters.bind(1, step.id).run();
    const std::optional<std::string> before = optionalPlotText(step.plotBefore);
    const std::optional<std::string> after = optionalPlotText(step.plotAfter);
    setStep.bind(1, step.id).bind(2, std::string_view(step.mnemonic));
    setStep.bind(3, before).bind(4, after);
    setStep.bind(5, stepSum(step.id, step.mnemonic, before, after)).run();
    for (const PointChange& c : step.points) {
      addStepPoint.bind(1, step.id).bind(2, c.number);
      bindPoint(addStepPoint, 3, c.before);
      bindPoint(addStepPoint, 7, c.after);
      addStepPoint.bind(11, stepPointSum(step.id, c)).run();
    }
    for (const RegisterChange& c : step.registers) {
      addStepRegister.bind(1, step.id).bind(2, c.slot).bind(3, c.before).bind(4, c.after);
      addStepRegister.bind(5, stepRegisterSum(step.id, c)).run();
    }
  }

  void write(const JournalBatch& b) {
    for (const auto& [number, record] : b.points) {
      setPoint.bind(1, number);
      bindPoint(setPoint, 2, record);
      setPoint.bind(6, pointSum(number, record)).run();
    }
    for (const auto& [slot, value] : b.registers)
      setRegister.bind(1, slot).bind(2, value).bind(3, registerSum(slot, value)).run();
    if (b.plot) meta.text("plot", plotText(*b.plot));
    if (b.stepsChanged) {
      for (Statement* s : {&dropSteps, &dropStepPoints, &dropStepRegisters})
        s->bind(1, b.firstStep).bind(2, b.lastStep).run();
      for (const UndoStep* step : b.steps)
        writeStep(*step);
      meta.integer("first_undone", b.firstUndone);
    }
    meta.integer("last_commit", b.commitTime);
    meta.integer("last_command", static_cast<std::int64_t>(b.last.number));
    meta.text("last_mnemonic", b.last.mnemonic);
    meta.integer("last_time", b.last.time);
  }

  Database db;
  Statement begin, commit, rollback;
  MetaWriter meta;
  Statement setPoint, setRegister;
  Statement dropSteps, dropStepPoints, dropStepRegisters;
  Statement setStep, clearStepPoints, clearStepRegisters, addStepPoint, addStepRegister;
};

JournalFile::JournalFile(fs::path path, JournalLock lock, std::unique_ptr<Connection> c)
    : path_(std::move(path)),
      lock_(std::move(lock)),
      connection_(std::move(c)),
      witness_(JournalWitness::open(witnessPath(path_))) {}

JournalFile::~JournalFile() { close(); }

std::unique_ptr<JournalFile> JournalFile::create(const fs::path& path, bool doublePrecision,
                                                 int highestPoint, bool usSurveyFoot,
                                                 JournalCreated& created) {
  created = JournalCreated::Failed;
  struct stat existing {};
  if (::lstat(path.c_str(), &existing) == 0) {
    created = JournalCreated::Exists;
    return nullptr;
  }
  removeStaleTemporaries(path);
  const fs::path temporary =
      withSuffix(path, "." + std::to_string(::getpid()) + std::string(kNewSuffix));
  removeJournal(temporary);
  JournalLock lock;
  if (!lock.createLocked(temporary)) return nullptr;
  const auto giveUp = [&] {
    removeJournal(temporary);
    return nullptr;
  };
  // The empty journal is made in memory and written out whole, then synced once.
  std::string image;
  try {
    image = emptyJournalImage(doublePrecision, highestPoint, usSurveyFoot);
  } catch (const SqliteError&) {
    return giveUp();
  }
  if (!writeWhole(lock.fd(), image) || ::fsync(lock.fd()) != 0 ||
      !JournalWitness::createEmpty(witnessPath(temporary))) {
    return giveUp();
  }
  // Stale side files of an earlier journal of this name must not be taken for the new one's;
  // the witness goes into place before its journal, so that no journal is ever without one.
  for (const char* suffix : kSideFileSuffixes)
    ::unlink(withSuffix(path, suffix).c_str());
  if (::rename(witnessPath(temporary).c_str(), witnessPath(path).c_str()) != 0) return giveUp();
  if (!renameNoReplace(temporary, path)) {
    if (errno == EEXIST) created = JournalCreated::Exists;
    ::unlink(temporary.c_str());
    return nullptr;
  }
  if (!syncFolder(path)) {
    removeJournal(path);
    return nullptr;
  }
  try {
    auto file = std::unique_ptr<JournalFile>(
        new JournalFile(path, std::move(lock), std::make_unique<Connection>(openForWriting(path))));
    created = JournalCreated::Yes;
    return file;
  } catch (const SqliteError&) {
    removeJournal(path);
    return nullptr;
  }
}

std::unique_ptr<JournalFile> JournalFile::open(const fs::path& path, JournalLock lock) {
  try {
    return std::unique_ptr<JournalFile>(
        new JournalFile(path, std::move(lock), std::make_unique<Connection>(openForWriting(path))));
  } catch (const SqliteError&) {
    return nullptr;
  }
}

void JournalFile::write(const JournalBatch& batch) {
  Connection& c = *connection_;
  c.begin.run();
  try {
    c.write(batch);
    c.commit.run();
  } catch (const SqliteError&) {
    try {
      c.rollback.run();
    } catch (const SqliteError&) {
      // A failed COMMIT may have ended the transaction already.
    }
    throw;
  }
  witness_.write(batch.last.number);
}

std::optional<UndoStep> JournalFile::readStep(std::int64_t id) {
  if (!connection_) return std::nullopt;
  try {
    const Database& db = connection_->db;
    db.dropCache();
    MetaReader meta(db);
    const bool doublePrecision = meta.text("precision") == "DOUBLE";
    const std::int64_t highest = meta.integer("points");
    require(highest >= kHighestPoint && highest <= kLargestHighestPoint);
    Statement row =
        db.prepare("SELECT id, mnemonic, plot_before, plot_after, sum FROM steps WHERE id = ?1");
    row.bind(1, id);
    if (!row.step()) return std::nullopt;
    StepReader reader(db);
    return reader.read(row, 0, doublePrecision, static_cast<int>(highest));
  } catch (const SqliteError&) {
    return std::nullopt;
  }
}

void JournalFile::close() {
  // Closing the connection checkpoints the write-ahead log into the file and removes it; only
  // then may the lock go, since closing our descriptor would drop SQLite's locks too.
  connection_.reset();
  witness_ = JournalWitness();
  lock_.release();
}

void JournalFile::remove() {
  if (connection_) {
    // The end is recorded without a sync: should a power cut lose it, the journal is the
    // unfinished session it was a moment before, which is true.
    try {
      connection_->db.execute("PRAGMA synchronous=OFF");
      connection_->begin.run();
      connection_->meta.integer("ended", 1);
      connection_->commit.run();
    } catch (const SqliteError&) {
      // Removed all the same; a crash before the removal then offers the session.
    }
    connection_->db.skipCheckpointOnClose();
    connection_.reset();
    witness_ = JournalWitness();
    removeJournal(path_);
  }
  lock_.release();
}

// ---- reading ----------------------------------------------------------------------------

int JournalContents::usedPoints() const {
  int used = 0;
  for (const auto& [number, record] : points) {
    if (number >= 1 && !isUndefined(record.at)) ++used;
  }
  return used;
}

int JournalContents::usedRegisters() const {
  // The combined factor is no register the surveyor counts.
  return static_cast<int>(std::count_if(registers.begin(), registers.begin() + kCombinedFactorSlot,
                                        [](double v) { return v != 0; }));
}

JournalReading readJournal(const fs::path& path) {
  JournalReading reading;
  // A read-only connection needs the side files of WAL mode and makes those it misses; it is
  // the only connection, so they are removed again and the journal is left as it was found.
  std::array<bool, kSideFileSuffixes.size()> had{};
  for (std::size_t i = 0; i < had.size(); ++i) {
    struct stat st {};
    had[i] = ::lstat(withSuffix(path, kSideFileSuffixes[i]).c_str(), &st) == 0;
  }
  bool ended = false;
  try {
    Database db(path.string(), Database::Mode::ReadOnly);
    db.execute("PRAGMA trusted_schema=OFF");
    reading.contents = readContents(db, ended);
    reading.kind = JournalReading::Kind::Good;
  } catch (const SqliteError& e) {
    reading.error = systemShortage(e);
    reading.kind =
        reading.error != 0 ? JournalReading::Kind::NotRead : JournalReading::Kind::Damaged;
  }
  for (std::size_t i = 0; i < had.size(); ++i) {
    if (!had[i]) ::unlink(withSuffix(path, kSideFileSuffixes[i]).c_str());
  }
  if (reading.kind != JournalReading::Kind::Good) return reading;
  if (ended) {
    reading.kind = JournalReading::Kind::Ended;
    return reading;
  }
  // Fewer commands than the witness names: commits were lost, and what is left is an older
  // state that must not pass for the last one.
  int error = 0;
  const std::optional<std::uint64_t> witnessed = readWitness(witnessPath(path), error);
  if (error != 0) {
    reading.kind = JournalReading::Kind::NotRead;
    reading.error = error;
  } else if (!witnessed || *witnessed > reading.contents.last.number) {
    reading.kind = JournalReading::Kind::Damaged;
  }
  return reading;
}

void removeJournal(const fs::path& path) {
  // The journal first: side files without it are leftovers that nothing takes for a session.
  ::unlink(path.c_str());
  removeSideFiles(path);
}

void removeLeftoverSideFiles(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT) return;
  removeSideFiles(path);
}

std::optional<fs::path> moveJournalAside(const fs::path& path, bool healthy) {
  if (healthy) {
    // Checkpointed first, so that the journal set aside is one file and its witness.
    try {
      openForWriting(path).execute("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (const SqliteError&) {
      // It moves as it is, with whatever side files it has.
    }
  }
  for (int k = 1; k <= kMostAsideNames; ++k) {
    const fs::path aside =
        withSuffix(path, k == 1 ? std::string(".OLD") : ".OLD." + std::to_string(k));
    // A name taken, even by a set-aside journal's side file alone, is passed over; the rename
    // never replaces a file.
    struct stat st {};
    bool sideTaken = false;
    for (const char* suffix : kSideFileSuffixes)
      sideTaken = sideTaken || ::lstat(withSuffix(aside, suffix).c_str(), &st) == 0;
    if (sideTaken) continue;
    if (!renameNoReplace(path, aside)) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    for (const char* suffix : kSideFileSuffixes)
      ::rename(withSuffix(path, suffix).c_str(), withSuffix(aside, suffix).c_str());
    return aside;
  }
  return std::nullopt;
}

}  // namespace korvelin
