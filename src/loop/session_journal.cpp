#include "loop/session_journal.hpp"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "journal/journal_file.hpp"
#include "journal/sqlite_db.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace fs = std::filesystem;

namespace {

constexpr auto kCommitInterval = std::chrono::milliseconds(200);

static_assert(kMostPlotEntries == kMostListEntries);

bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

bool samePoint(Point a, Point b) { return sameBits(a.north, b.north) && sameBits(a.east, b.east); }

// A point of the store as the journal keeps it: its coordinates, and the elevation and
// description kept beside the store.
PointRecord currentRecord(const Session& s, int p) {
  PointRecord r{s.points.get(p), {}, {}};
  if (const PointExtras* extras = s.attributes.of(s.points, p)) {
    r.elevation = extras->elevation;
    if (!extras->description.empty()) r.description = extras->description;
  }
  return r;
}

bool sameAttributes(const PointRecord& a, const PointRecord& b) {
  const bool sameElevation = a.elevation.has_value() == b.elevation.has_value() &&
                             (!a.elevation || sameBits(*a.elevation, *b.elevation));
  return sameElevation && a.description == b.description;
}

void putPoint(Session& s, int p, const PointRecord& r) {
  s.points.set(p, r.at);
  if (s.points.isEmpty(p) || (!r.elevation && !r.description)) return;
  s.attributes.give(s.points, p, PointExtras{r.elevation, r.description.value_or("")});
}

void applyRegister(Registers& r, int slot, double value) {
  if (isDistanceSlot(slot)) {
    r.setDistance(slotNumber(slot), static_cast<Real>(value));
  } else {
    r.setAngle(slotNumber(slot), value);
  }
}

// A time of the journal (seconds since the epoch) in local time, in strftime's `format`; the
// `unknown` text when the system cannot tell.
std::string localTime(std::int64_t seconds, const char* format, const char* unknown) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  char text[32];
  if (::localtime_r(&t, &local) && std::strftime(text, sizeof text, format, &local) > 0)
    return text;
  return unknown;
}

// The system's reason for a failure, as the messages print it.
std::string reasonText(int error) {
  std::string text = std::strerror(error);
  for (char& ch : text)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool folderWritable(const fs::path& journal) {
  const fs::path folder = journal.has_parent_path() ? journal.parent_path() : fs::path(".");
  return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

// Why a session keeps no journal, as told at start-up and when the file cannot be made later.
void notKept(Console& c, const std::string& why) { c.printLine("JOURNAL NOT KEPT: " + why); }

std::string cannotCreate(const fs::path& journal) {
  return "CANNOT CREATE " + journal.filename().string();
}

std::string unfinishedIn(const fs::path& journal) {
  return "UNFINISHED SESSION IN " + journal.filename().string() + " (USE --restore)";
}

// The record of point p in one of the journal's per-point tables, which grow as far as needed.
PointRecord& recordOf(std::vector<PointRecord>& table, int p) {
  const auto at = static_cast<std::size_t>(p);
  if (at >= table.size()) table.resize(at + 1);
  return table[at];
}

// The value of a register slot (journal/journal_records.hpp) in the session's registers.
double registerValue(const Registers& r, int slot) {
  return isDistanceSlot(slot) ? static_cast<double>(r.distance(slotNumber(slot)))
                              : r.angle(slotNumber(slot));
}

}  // namespace

SessionJournal::SessionJournal(int highestPoint)
    : history_(highestPoint),
      seen_(static_cast<std::size_t>(highestPoint) + 1),
      pointPending_(static_cast<std::size_t>(highestPoint) + 1) {}
SessionJournal::~SessionJournal() = default;

// ---- start-up ---------------------------------------------------------------------------

void SessionJournal::start(Session& s, const JournalSettings& settings) {
  settings_ = settings;
  console_ = &s.console;
  Console& c = s.console;

  JournalLock lock;
  switch (lock.probe(settings.path)) {
    case JournalLock::Probe::None:
      return startAfresh(c, false);
    case JournalLock::Probe::InUse:
      if (settings.keep) notKept(c, "IN USE BY ANOTHER SESSION");
      return;
    case JournalLock::Probe::Unusable:
      if (settings.keep) notKept(c, cannotCreate(settings.path));
      return;
    case JournalLock::Probe::Acquired:
      break;
  }
  JournalReading reading = readJournal(settings.path);
  if (reading.kind == JournalReading::Kind::Ended) {
    // A session that ended cleanly and was stopped while it removed its journal.
    removeJournal(settings.path);
    lock.release();
    return startAfresh(c, false);
  }
  if (reading.kind == JournalReading::Kind::NotRead) {
    c.printLine("JOURNAL NOT READ: " + reasonText(reading.error));
    return;
  }
  // An unfinished session. Without a question to ask, or an order to restore, it is left
  // exactly as it is.
  if (!settings.keep || !(settings.restore || settings.askAtKeyboard))
    return notKept(c, unfinishedIn(settings.path));

  if (reading.kind == JournalReading::Kind::Damaged) {
    const auto aside = moveJournalAside(settings.path, false);
    if (!aside) return notKept(c, cannotCreate(settings.path));
    c.printLine("JOURNAL DAMAGED: KEPT AS " + aside->filename().string());
    return startAfresh(c, true);
  }
  const JournalContents& contents = reading.contents;
  if (contents.doublePrecision != settings.doublePrecision) {
    c.printLine(contents.doublePrecision
                    ? "JOURNAL KEPT IN DOUBLE PRECISION: USE --precision=double"
                    : "JOURNAL KEPT IN SINGLE PRECISION: USE --precision=single");
    return;
  }
  if (contents.highestPoint != settings.highestPoint) {
    const std::string points = "--points=" + std::to_string(contents.highestPoint);
    c.printLine("JOURNAL KEPT WITH " + points + ": USE " + points);
    return;
  }
  if (contents.usSurveyFoot != settings.usSurveyFoot) {
    c.printLine(contents.usSurveyFoot
                    ? "JOURNAL KEPT IN US SURVEY FEET: USE --foot=us-survey"
                    : "JOURNAL KEPT IN INTERNATIONAL FEET: USE --foot=international");
    return;
  }
  if (!settings.restore) {
    c.printLine("UNFINISHED SESSION OF " +
                localTime(contents.lastCommit, "%Y-%m-%d %H:%M", "0000-00-00 00:00") +
                " FOUND: " + std::to_string(contents.usedPoints()) + " POINTS, " +
                std::to_string(contents.usedRegisters()) + " REGISTERS");
    for (;;) {
      std::string answer;
      try {
        answer = trimmed(s.askKeyboard("RESTORE IT? (Y/N)"));
      } catch (const InputCancelled&) {
        continue;  // Ctrl-C is no answer: the question stands
      }
      if (answer == "Y") break;
      if (answer != "N") continue;
      const auto aside = moveJournalAside(settings.path, true);
      if (!aside) return notKept(c, cannotCreate(settings.path));
      c.printLine("SESSION KEPT AS " + aside->filename().string());
      return startAfresh(c, true);
    }
  }
  restore(s, contents, std::move(lock));
}

void SessionJournal::startAfresh(Console& c, bool folderChecked) {
  if (!settings_.keep) return;
  if (settings_.restore && !folderChecked) c.printLine("NO UNFINISHED SESSION");
  if (!folderWritable(settings_.path)) return notKept(c, cannotCreate(settings_.path));
  // Side files a journal left as it was removed, or one made for a journal never put in place.
  removeLeftoverSideFiles(settings_.path);
  enabled_ = true;
}

void SessionJournal::restore(Session& s, const JournalContents& contents, JournalLock lock) {
  for (const auto& [number, record] : contents.points)
    applyPoint(s, number, record);
  for (int slot = 0; slot < kRegisterSlots; ++slot)
    applyRegister(s.registers, slot, contents.registers[static_cast<std::size_t>(slot)]);
  applyPlot(s, contents.plot);
  plot_ = contents.plot;
  plotTouched_ = false;
  history_.restore(contents.steps, contents.undone);
  s.points.beginUndoLog();
  s.attributes.beginFirstWrites();
  last_ = contents.last;

  file_ = JournalFile::open(settings_.path, std::move(lock));
  s.console.printLine("SESSION RESTORED");
  if (!last_.mnemonic.empty())
    s.console.printLine("LAST COMMAND: " + last_.mnemonic + " AT " +
                        localTime(last_.time, "%H:%M:%S", "00:00:00"));
  if (!file_) {
    notKept(s.console, cannotCreate(settings_.path));
    return;
  }
  enabled_ = true;
}

// ---- after each command -------------------------------------------------------------------

void SessionJournal::collectPoints(const Session& s) {
  if (++serial_ == 0) {
    std::fill(seen_.begin(), seen_.end(), 0);
    serial_ = 1;
  }
  // A point the command wrote, with its coordinates before the command; the attributes it had
  // are the ones the journal last saw.
  const auto collect = [&](int p, Point before) {
    std::uint32_t& seen = seen_[static_cast<std::size_t>(p)];
    if (seen == serial_) return;
    seen = serial_;
    PointRecord now = currentRecord(s, p);
    PointRecord& kept = recordOf(kept_, p);
    PointRecord was{before, kept.elevation, kept.description};
    if (samePoint(was.at, now.at) && sameAttributes(was, now)) return;
    kept = now;
    link_.points.push_back(PointChange{p, std::move(was), std::move(now)});
  };
  // The first entry of a point in the store's undo log holds its value before the command.
  s.points.forEachLoggedWrite(collect);
  // A point given an elevation or a description without being stored anew.
  s.attributes.forEachFirstWrite([&](int p) { collect(p, s.points.get(p)); });
}

void SessionJournal::collectRegisters(const Registers& registers) {
  const std::size_t first = link_.registers.size();
  for (const Registers::FirstWrite& k : registers.firstWrites()) {
    const int slot = registerSlot(k.distance, k.r);
    const double is = registerValue(registers, slot);
    if (!sameBits(k.before, is)) link_.registers.push_back(RegisterChange{slot, k.before, is});
  }
  // In the order of the slots, as the journal file and the undo steps list them.
  std::sort(link_.registers.begin() + static_cast<std::ptrdiff_t>(first), link_.registers.end(),
            [](const RegisterChange& a, const RegisterChange& b) { return a.slot < b.slot; });
}

void SessionJournal::collectPlot(const Session& s) {
  // Between commands the plot list is the entries the loop has drawn (last count) or is about
  // to draw (pending count); only PLOT, UNDO and REDO change them.
  const CommandLoopState& loop = s.loop;
  const int count = loop.pendingPlotCount > 0 ? loop.pendingPlotCount : loop.lastPlotCount;
  const auto size = static_cast<int>(plot_.entries.size());
  if (loop.pendingPlotCount == 0 && count == size && !plotTouched_) return;
  plotTouched_ = false;
  const auto first = s.plot.entries.begin() + 1;
  if (count == size && std::equal(first, first + count, plot_.entries.begin())) return;
  link_.plotBefore = plot_;
  plot_.entries.assign(first, first + count);
  link_.plotAfter = plot_;
}

void SessionJournal::markPending() {
  if (!anyPending_) {
    anyPending_ = true;
    pendingSince_ = std::chrono::steady_clock::now();
  }
  for (const PointChange& c : link_.points) {
    const auto p = static_cast<std::size_t>(c.number);
    if (!pointPending_[p]) pendingPoints_.push_back(c.number);
    pointPending_[p] = true;
    recordOf(pointValues_, c.number) = c.after;
  }
  for (const RegisterChange& c : link_.registers) {
    const auto slot = static_cast<std::size_t>(c.slot);
    if (!registerPending_[slot]) pendingRegisters_.push_back(c.slot);
    registerPending_[slot] = true;
    registerValues_[slot] = c.after;
  }
  if (link_.plotAfter) plotPending_ = true;
}

void SessionJournal::clearPending() {
  for (int p : pendingPoints_)
    pointPending_[static_cast<std::size_t>(p)] = false;
  for (int slot : pendingRegisters_)
    registerPending_[static_cast<std::size_t>(slot)] = false;
  pendingPoints_.clear();
  pendingRegisters_.clear();
  plotPending_ = false;
  anyPending_ = false;
  history_.written();
}

void SessionJournal::afterCommand(Session& s) {
  if (s.loop.repeatIndicator != kRepeatRequested) ++chain_;
  link_.clear();
  collectPoints(s);
  collectRegisters(s.registers);
  collectPlot(s);
  const bool replayed = std::exchange(replaying_, false);
  if (!link_.empty() && !replayed) history_.record(chain_, s.loop.currentCommand, link_);
  if (!keeping()) {
    history_.written();
    return;
  }
  if (!link_.empty()) {
    last_ = LastCommand{last_.number + 1, s.loop.currentCommand,
                        static_cast<std::int64_t>(std::time(nullptr))};
  }
  if (!link_.empty() || history_.changedSinceWrite()) {
    const bool firstPending = !anyPending_;
    markPending();
    // The file is made with the first change when the keyboard is read next, so that a
    // journal that cannot be made is said beside that command. While input is waiting (a
    // command file, piped input) it is made by the first commit: a run that ends cleanly
    // before one never makes it, and nothing committed is lost by that.
    if (!file_ && firstPending && !s.console.inputWaiting()) createFile();
  }
  if (anyPending_ && std::chrono::steady_clock::now() - pendingSince_ >= kCommitInterval) {
    commit();
  }
}

void SessionJournal::createFile() {
  JournalCreated created{};
  file_ = JournalFile::create(settings_.path, settings_.doublePrecision, settings_.highestPoint,
                              settings_.usSurveyFoot, created);
  if (file_) return;
  enabled_ = false;
  clearPending();
  std::string why = cannotCreate(settings_.path);
  if (created == JournalCreated::Exists) {
    // Another session made it since this one started.
    JournalLock other;
    const auto probe = other.probe(settings_.path);
    if (probe == JournalLock::Probe::InUse) why = "IN USE BY ANOTHER SESSION";
    if (probe == JournalLock::Probe::Acquired) why = unfinishedIn(settings_.path);
  }
  if (console_ && !closing_) notKept(*console_, why);
}

// ---- commits and the end ----------------------------------------------------------------

void SessionJournal::commit() {
  if (!anyPending_) return;
  if (!file_) createFile();
  if (!file_) return;
  JournalBatch batch;
  batch.points.reserve(pendingPoints_.size());
  for (int p : pendingPoints_)
    batch.points.emplace_back(p, pointValues_[static_cast<std::size_t>(p)]);
  for (int slot : pendingRegisters_)
    batch.registers.emplace_back(slot, registerValues_[static_cast<std::size_t>(slot)]);
  if (plotPending_) batch.plot = plot_;
  history_.addTo(batch);
  batch.commitTime = static_cast<std::int64_t>(std::time(nullptr));
  batch.last = last_;
  try {
    file_->write(batch);
  } catch (const SqliteError& e) {
    // Kept for the next commit (a full disk may have room again by then); said once.
    pendingSince_ = std::chrono::steady_clock::now();
    if (!failing_ && console_ && !closing_) {
      notKept(*console_, reasonText(e.reason() != 0 ? e.reason() : EIO));
    }
    failing_ = true;
    return;
  }
  clearPending();
  if (std::exchange(failing_, false) && console_ && !closing_)
    console_->printLine("JOURNAL KEPT AGAIN");
}

void SessionJournal::commitBeforeRead(bool inputWaiting) {
  if (!inputWaiting ||
      (anyPending_ && std::chrono::steady_clock::now() - pendingSince_ >= kCommitInterval)) {
    commit();
  }
}

void SessionJournal::restorePlot(Session& s) const {
  std::copy(plot_.entries.begin(), plot_.entries.end(), s.plot.entries.begin() + 1);
}

void SessionJournal::endCleanly() {
  if (file_) file_->remove();
  file_.reset();
  enabled_ = false;
}

void SessionJournal::closeForExit() {
  closing_ = true;
  commit();
  file_.reset();
  enabled_ = false;
}

// ---- UNDO and REDO ----------------------------------------------------------------------

void SessionJournal::applyPoint(Session& s, int p, const PointRecord& r) {
  putPoint(s, p, r);
  recordOf(kept_, p) = r;
}

void SessionJournal::applyPlot(Session& s, const PlotState& plot) {
  std::copy(plot.entries.begin(), plot.entries.end(), s.plot.entries.begin() + 1);
  s.loop.lastPlotCount = static_cast<int>(plot.entries.size());
  s.loop.pendingPlotCount = 0;
  plotTouched_ = true;
}

ReplayedStep SessionJournal::replay(Session& s, const UndoStep& step, bool forward) {
  for (const PointChange& c : step.points)
    applyPoint(s, c.number, forward ? c.after : c.before);
  for (const RegisterChange& c : step.registers)
    applyRegister(s.registers, c.slot, forward ? c.after : c.before);
  const auto& plot = forward ? step.plotAfter : step.plotBefore;
  if (plot) applyPlot(s, *plot);
  replaying_ = true;
  return ReplayedStep{step.mnemonic, step.points.size(), step.registers.size()};
}

ReplayedStep SessionJournal::stored(Session& s, const UndoStep& step, bool forward) {
  // The step as the journal holds it, when it holds it: one that fails its checksum is not
  // used, and nothing changes.
  commit();
  if (!file_ || anyPending_) return replay(s, step, forward);
  const std::optional<UndoStep> kept = file_->readStep(step.id);
  if (!kept) return ReplayedStep{step.mnemonic, 0, 0, true};
  return replay(s, *kept, forward);
}

std::optional<ReplayedStep> SessionJournal::undo(Session& s) {
  const UndoStep* step = history_.toUndo();
  if (!step) return std::nullopt;
  ReplayedStep done = stored(s, *step, false);
  if (!done.damaged) history_.undone();
  return done;
}

std::optional<ReplayedStep> SessionJournal::redo(Session& s) {
  const UndoStep* step = history_.toRedo();
  if (!step) return std::nullopt;
  ReplayedStep done = stored(s, *step, true);
  if (!done.damaged) history_.redone();
  return done;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
