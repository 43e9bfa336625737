#include "journal/journal_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "journal/sqlite_db.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace fs = std::filesystem;

namespace {

// "KVJL": marks the database as a journal of this program.
constexpr std::int64_t kApplicationId = 0x4B564A4C;
constexpr std::int64_t kFormatVersion = 1;
constexpr std::string_view kFormatName = "KORVELIN JOURNAL";
// More steps than a journal of ours ever keeps: a file claiming more is not ours.
constexpr std::size_t kMostStoredSteps = 10000;

// The tables. Points and registers hold the value of every slot a command has written (the
// others are as at the start of a session); the elevation and description columns carry the
// point attributes. Registers are slots 0 to 99 (angles) and 100 to 199 (distances). A plot
// list is its entries as text, "0,1,2,-3,4". The undo steps keep both sides of each change.
// Each statement is written over several adjacent literals.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
constexpr std::string_view kSchema[] = {
    "CREATE TABLE meta(key TEXT PRIMARY KEY, value ANY) STRICT",
    "CREATE TABLE points(number INTEGER PRIMARY KEY, north REAL NOT NULL, east REAL NOT NULL,"
    " elevation REAL, description TEXT) STRICT",
    "CREATE TABLE registers(slot INTEGER PRIMARY KEY, value REAL NOT NULL) STRICT",
    "CREATE TABLE steps(id INTEGER PRIMARY KEY, mnemonic TEXT NOT NULL,"
    " undone INTEGER NOT NULL, plot_before TEXT, plot_after TEXT) STRICT",
    "CREATE TABLE step_points(step INTEGER NOT NULL, number INTEGER NOT NULL,"
    " before_north REAL NOT NULL, before_east REAL NOT NULL, before_elevation REAL,"
    " before_description TEXT, after_north REAL NOT NULL, after_east REAL NOT NULL,"
    " after_elevation REAL, after_description TEXT, PRIMARY KEY(step, number))"
    " STRICT, WITHOUT ROWID",
    "CREATE TABLE step_registers(step INTEGER NOT NULL, slot INTEGER NOT NULL,"
    " before REAL NOT NULL, after REAL NOT NULL, PRIMARY KEY(step, slot)) STRICT, WITHOUT ROWID",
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

std::string plotText(const PlotState& plot) {
  std::string text;
  for (int e : plot.entries) {
    if (!text.empty()) text += ',';
    text += std::to_string(e);
  }
  return text;
}

// A connection that writes: the journal in WAL mode, held exclusively (set before anything
// is read, so that SQLite needs no shared-memory side file), and each commit synced to disk
// before it counts.
Database openForWriting(const fs::path& path) {
  Database db(path.string(), Database::Mode::ReadWrite);
  db.execute("PRAGMA trusted_schema=OFF");
  db.execute("PRAGMA locking_mode=EXCLUSIVE");
  Statement mode = db.prepare("PRAGMA journal_mode=WAL");
  if (!mode.step() || mode.text(0) != "wal") throw SqliteError("WAL mode refused");
  mode.reset();
  db.execute("PRAGMA synchronous=FULL");
  return db;
}

void createSchema(const Database& db, bool doublePrecision, int highestPoint) {
  db.execute("BEGIN IMMEDIATE");
  db.execute("PRAGMA application_id = 1263946316");  // kApplicationId
  db.execute("PRAGMA user_version = 1");             // kFormatVersion
  for (std::string_view sql : kSchema)
    db.execute(sql);
  Statement meta = db.prepare("INSERT INTO meta(key, value) VALUES(?1, ?2)");
  meta.bind(1, std::string_view("format")).bind(2, kFormatName).run();
  meta.bind(1, std::string_view("precision"))
      .bind(2, std::string_view(doublePrecision ? "DOUBLE" : "SINGLE"))
      .run();
  meta.bind(1, std::string_view("points")).bind(2, std::int64_t{highestPoint}).run();
  meta.bind(1, std::string_view("plot")).bind(2, std::string_view()).run();
  meta.bind(1, std::string_view("last_commit")).bind(2, std::int64_t{0}).run();
  db.execute("COMMIT");
}

// Validation of values read back: anything out of place makes the journal damaged.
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
    require(std::fabs(x) <= 3.4e38 && static_cast<double>(static_cast<float>(x)) == x);
  }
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

std::optional<PlotState> optionalPlot(const Statement& row, int column, int highestPoint) {
  if (row.isNull(column)) return std::nullopt;
  return parsePlot(row.text(column), highestPoint);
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

JournalContents readContents(const Database& db) {
  require(pragmaValue(db, "PRAGMA application_id") == kApplicationId);
  require(pragmaValue(db, "PRAGMA user_version") == kFormatVersion);
  checkSchema(db);

  JournalContents c;
  Statement meta = db.prepare("SELECT value FROM meta WHERE key = ?1");
  const auto metaText = [&](std::string_view key) {
    meta.bind(1, key);
    require(meta.step());
    std::string value = meta.text(0);
    meta.reset();
    return value;
  };
  require(metaText("format") == kFormatName);
  const std::string precision = metaText("precision");
  require(precision == "SINGLE" || precision == "DOUBLE");
  c.doublePrecision = precision == "DOUBLE";
  // The store's size; a journal kept before it was recorded had the default store.
  meta.bind(1, std::string_view("points"));
  if (meta.step()) {
    const std::int64_t highest = meta.integer(0);
    require(highest >= kHighestPoint && highest <= kLargestHighestPoint);
    c.highestPoint = static_cast<int>(highest);
  }
  meta.reset();
  c.plot = parsePlot(metaText("plot"), c.highestPoint);
  meta.bind(1, std::string_view("last_commit"));
  require(meta.step());
  c.lastCommit = meta.integer(0);
  meta.reset();

  Statement points =
      db.prepare("SELECT number, north, east, elevation, description FROM points ORDER BY number");
  while (points.step())
    c.points.emplace_back(pointNumber(points.integer(0), c.highestPoint), pointRecord(points, 1));

  Statement registers = db.prepare("SELECT slot, value FROM registers");
  while (registers.step()) {
    const int slot = registerSlotNumber(registers.integer(0));
    c.registers[static_cast<std::size_t>(slot)] =
        registerContent(slot, registers.real(1), c.doublePrecision);
  }

  Statement steps =
      db.prepare("SELECT id, mnemonic, undone, plot_before, plot_after FROM steps ORDER BY id");
  Statement stepPoints = db.prepare(
      "SELECT number, before_north, before_east, before_elevation, before_description,"
      " after_north, after_east, after_elevation, after_description FROM step_points"
      " WHERE step = ?1 ORDER BY number");
  Statement stepRegisters =
      db.prepare("SELECT slot, before, after FROM step_registers WHERE step = ?1 ORDER BY slot");
  while (steps.step()) {
    require(c.steps.size() < kMostStoredSteps);
    UndoStep step;
    step.id = steps.integer(0);
    step.mnemonic = steps.text(1);
    require(!step.mnemonic.empty() && step.mnemonic.size() <= 8);
    const std::int64_t undone = steps.integer(2);
    require(undone == 0 || undone == 1);
    // The redo list is the newest steps: no step still done after an undone one.
    require(undone == 1 || c.undone == 0);
    if (undone == 1) ++c.undone;
    require(c.steps.empty() || step.id == c.steps.back().id + 1);
    step.plotBefore = optionalPlot(steps, 3, c.highestPoint);
    step.plotAfter = optionalPlot(steps, 4, c.highestPoint);
    require(step.plotBefore.has_value() == step.plotAfter.has_value());
    stepPoints.bind(1, step.id);
    while (stepPoints.step()) {
      step.points.push_back(PointChange{pointNumber(stepPoints.integer(0), c.highestPoint),
                                        pointRecord(stepPoints, 1), pointRecord(stepPoints, 5)});
    }
    stepPoints.reset();
    stepRegisters.bind(1, step.id);
    while (stepRegisters.step()) {
      const int slot = registerSlotNumber(stepRegisters.integer(0));
      step.registers.push_back(
          RegisterChange{slot, registerContent(slot, stepRegisters.real(1), c.doublePrecision),
                         registerContent(slot, stepRegisters.real(2), c.doublePrecision)});
    }
    stepRegisters.reset();
    c.steps.push_back(std::move(step));
  }
  return c;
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

JournalLock::Created JournalLock::create(const fs::path& path) {
  release();
  fs::path temporary = path;
  temporary += '.';
  temporary += std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Created::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::link(temporary.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(temporary.c_str());
    ::close(fd);
    return e == EEXIST ? Created::Exists : Created::Failed;
  }
  ::unlink(temporary.c_str());
  fd_ = fd;
  // The name is ours now: side files left behind by a session long gone must not be taken
  // for the new journal's.
  removeSideFiles(path);
  return Created::Yes;
}

// ---- writing ----------------------------------------------------------------------------

struct JournalFile::Connection {
  explicit Connection(Database opened)
      : db(std::move(opened)),
        begin(db.prepare("BEGIN IMMEDIATE")),
        commit(db.prepare("COMMIT")),
        rollback(db.prepare("ROLLBACK")),
        setMeta(db.prepare("INSERT OR REPLACE INTO meta(key, value) VALUES(?1, ?2)")),
        setPoint(
            db.prepare("INSERT OR REPLACE INTO points(number, north, east, elevation, description)"
                       " VALUES(?1, ?2, ?3, ?4, ?5)")),
        setRegister(db.prepare("INSERT OR REPLACE INTO registers(slot, value) VALUES(?1, ?2)")),
        dropSteps(db.prepare("DELETE FROM steps WHERE id < ?1 OR id > ?2")),
        dropStepPoints(db.prepare("DELETE FROM step_points WHERE step < ?1 OR step > ?2")),
        dropStepRegisters(db.prepare("DELETE FROM step_registers WHERE step < ?1 OR step > ?2")),
        setStep(
            db.prepare("INSERT OR REPLACE INTO steps(id, mnemonic, undone, plot_before, plot_after)"
                       " VALUES(?1, ?2, 0, ?3, ?4)")),
        clearStepPoints(db.prepare("DELETE FROM step_points WHERE step = ?1")),
        clearStepRegisters(db.prepare("DELETE FROM step_registers WHERE step = ?1")),
        addStepPoint(db.prepare(
            "INSERT INTO step_points(step, number, before_north, before_east, before_elevation,"
            " before_description, after_north, after_east, after_elevation, after_description)"
            " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")),
        addStepRegister(db.prepare(
            "INSERT INTO step_registers(step, slot, before, after) VALUES(?1, ?2, ?3, ?4)")),
        markUndone(db.prepare("UPDATE steps SET undone = (id >= ?1)")) {}

  void meta(std::string_view key, std::string_view value) {
    setMeta.bind(1, key).bind(2, value).run();
  }
  void meta(std::string_view key, std::int64_t value) { setMeta.bind(1, key).bind(2, value).run(); }

  // The point columns from `first` on: north, east, elevation, description.
  static void bindPoint(Statement& s, int first, const PointRecord& r) {
    s.bind(first, r.at.north).bind(first + 1, r.at.east);
    s.bind(first + 2, r.elevation).bind(first + 3, r.description);
  }

  void writeStep(const UndoStep& step) {
    clearStepPoints.bind(1, step.id).run();
    clearStepRegisters.bind(1, step.id).run();
    setStep.bind(1, step.id).bind(2, std::string_view(step.mnemonic));
    if (step.plotBefore) setStep.bind(3, std::string_view(plotText(*step.plotBefore)));
    if (step.plotAfter) setStep.bind(4, std::string_view(plotText(*step.plotAfter)));
    setStep.run();
    for (const PointChange& c : step.points) {
      addStepPoint.bind(1, step.id).bind(2, c.number);
      bindPoint(addStepPoint, 3, c.before);
      bindPoint(addStepPoint, 7, c.after);
      addStepPoint.run();
    }
    for (const RegisterChange& c : step.registers)
      addStepRegister.bind(1, step.id).bind(2, c.slot).bind(3, c.before).bind(4, c.after).run();
  }

  void write(const JournalBatch& b) {
    for (const auto& [number, record] : b.points) {
      setPoint.bind(1, number);
      bindPoint(setPoint, 2, record);
      setPoint.run();
    }
    for (const auto& [slot, value] : b.registers)
      setRegister.bind(1, slot).bind(2, value).run();
    if (b.plot) meta("plot", plotText(*b.plot));
    if (b.stepsChanged) {
      for (Statement* s : {&dropSteps, &dropStepPoints, &dropStepRegisters})
        s->bind(1, b.firstStep).bind(2, b.lastStep).run();
      for (const UndoStep* step : b.steps)
        writeStep(*step);
      markUndone.bind(1, b.firstUndone).run();
    }
    meta("last_commit", b.commitTime);
  }

  Database db;
  Statement begin, commit, rollback, setMeta, setPoint, setRegister;
  Statement dropSteps, dropStepPoints, dropStepRegisters;
  Statement setStep, clearStepPoints, clearStepRegisters, addStepPoint, addStepRegister;
  Statement markUndone;
};

JournalFile::JournalFile(fs::path path, JournalLock lock, std::unique_ptr<Connection> c)
    : path_(std::move(path)), lock_(std::move(lock)), connection_(std::move(c)) {}

JournalFile::~JournalFile() { close(); }

std::unique_ptr<JournalFile> JournalFile::create(const fs::path& path, bool doublePrecision,
                                                 int highestPoint, JournalLock::Created& created) {
  JournalLock lock;
  created = lock.create(path);
  if (created != JournalLock::Created::Yes) return nullptr;
  try {
    Database db = openForWriting(path);
    createSchema(db, doublePrecision, highestPoint);
    return std::unique_ptr<JournalFile>(
        new JournalFile(path, std::move(lock), std::make_unique<Connection>(std::move(db))));
  } catch (const SqliteError&) {
    removeSideFiles(path);
    ::unlink(path.c_str());
    created = JournalLock::Created::Failed;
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
}

void JournalFile::close() {
  // Closing the connection checkpoints the write-ahead log into the file and removes it; only
  // then may the lock go, since closing our descriptor would drop SQLite's locks too.
  connection_.reset();
  lock_.release();
}

void JournalFile::remove() {
  if (connection_) {
    connection_->db.skipCheckpointOnClose();
    connection_.reset();
    removeSideFiles(path_);
    ::unlink(path_.c_str());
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

std::optional<JournalContents> readJournal(const fs::path& path) {
  // A read-only connection needs the side files of WAL mode and makes those it misses; it is
  // the only connection, so they are removed again and the journal is left as it was found.
  std::array<bool, kSideFileSuffixes.size()> had{};
  for (std::size_t i = 0; i < had.size(); ++i) {
    struct stat st {};
    had[i] = ::lstat(withSuffix(path, kSideFileSuffixes[i]).c_str(), &st) == 0;
  }
  std::optional<JournalContents> contents;
  try {
    Database db(path.string(), Database::Mode::ReadOnly);
    db.execute("PRAGMA trusted_schema=OFF");
    contents = readContents(db);
  } catch (const SqliteError&) {
    contents.reset();
  }
  for (std::size_t i = 0; i < had.size(); ++i) {
    if (!had[i]) ::unlink(withSuffix(path, kSideFileSuffixes[i]).c_str());
  }
  return contents;
}

fs::path asidePath(const fs::path& path) { return withSuffix(path, ".OLD"); }

bool moveJournalAside(const fs::path& path) {
  // Checkpointed first where SQLite can, so that the journal set aside is one file.
  try {
    openForWriting(path).execute("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const SqliteError&) {
    // Damaged: it moves as it is, with whatever side files it has.
  }
  const fs::path aside = asidePath(path);
  removeSideFiles(aside);
  if (::rename(path.c_str(), aside.c_str()) != 0) return false;
  for (const char* suffix : kSideFileSuffixes)
    ::rename(withSuffix(path, suffix).c_str(), withSuffix(aside, suffix).c_str());
  return true;
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
