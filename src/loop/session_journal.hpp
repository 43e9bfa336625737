#pragma once

// The session journal: after each command the command loop hands it what the command changed
// (points, registers, the plot list); it keeps the undo steps, and writes everything to
// KORVELIN.JNL in group commits, so that a session that does not end cleanly can be restored.
// Without a journal file (--no-journal, or none could be kept) the undo steps live in memory.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "core/registers.hpp"
#include "journal/journal_records.hpp"
#include "journal/undo_history.hpp"
#include "platform/console.hpp"

namespace korvelin {
class JournalFile;
class JournalLock;
}  // namespace korvelin

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

struct JournalSettings {
  bool keep = true;            // false: --no-journal
  bool restore = false;        // --restore: restore without asking
  bool askAtKeyboard = false;  // the keyboard is a terminal: ask whether to restore
  bool doublePrecision = false;
  int highestPoint = kHighestPoint;  // the store's size, --points=N
  bool usSurveyFoot = false;         // the job's foot, --foot=us-survey
  std::filesystem::path path = "KORVELIN.JNL";
};

// What UNDO took back or REDO put back.
struct ReplayedStep {
  std::string mnemonic;
  std::size_t points = 0;
  std::size_t registers = 0;
  bool damaged = false;  // the journal's record of the step failed its check: nothing changed
};

class SessionJournal {
 public:
  explicit SessionJournal(int highestPoint = kHighestPoint);
  ~SessionJournal();
  SessionJournal(const SessionJournal&) = delete;
  SessionJournal& operator=(const SessionJournal&) = delete;

  // At start-up, after the banner: looks for the journal of an unfinished session, restores
  // it or sets it aside as the settings and the surveyor say, and prints why no journal is
  // kept when none can be. Until it is called, nothing is written (the undo steps work).
  void start(Session& s, const JournalSettings& settings);

  // After each command (each link of a repeat chain), with the point store's undo log and the
  // registers' record of first writes: records what it changed; while a command file runs,
  // commits when the oldest change not yet committed is 0.2 s old.
  void afterCommand(Session& s);

  // The group commit: everything recorded so far goes to the journal file, made by the first
  // commit when the first change did not make it. A commit that
  // fails is said once (JOURNAL NOT KEPT: and the system's reason) and retried at every later
  // one, until one succeeds (JOURNAL KEPT AGAIN).
  void commit();
  // Before a keyboard read or key wait: a commit, unless input is already waiting, in which
  // case only changes 0.2 s old are committed (piped input runs as a command file does).
  void commitBeforeRead(bool inputWaiting);

  // The plot list's entries as the last command left them, back in the session's list (a
  // command taken back).
  void restorePlot(Session& s) const;

  // The clean end of the session (STOP, the end of the input): the journal is removed.
  void endCleanly();
  // Any other end (a signal, an error): everything recorded is committed and the journal
  // kept, for a restore.
  void closeForExit();

  // UNDO and REDO: the state before (after) the newest undoable (the oldest redoable) step is
  // put back; nullopt when there is none.
  std::optional<ReplayedStep> undo(Session& s);
  std::optional<ReplayedStep> redo(Session& s);

 private:
  void collectPoints(const Session& s);
  void collectRegisters(const Registers& registers);
  void collectPlot(const Session& s);
  void markPending();
  void clearPending();
  void createFile();
  void startAfresh(Console& c, bool folderChecked);
  ReplayedStep stored(Session& s, const UndoStep& step, bool forward);
  void restore(Session& s, const JournalContents& contents, JournalLock lock);
  void applyPlot(Session& s, const PlotState& plot);
  // Puts a point back as the journal keeps it, attributes included.
  void applyPoint(Session& s, int p, const PointRecord& r);
  ReplayedStep replay(Session& s, const UndoStep& step, bool forward);
  bool keeping() const { return enabled_; }

  JournalSettings settings_;
  Console* console_ = nullptr;  // where a commit that fails is reported
  bool failing_ = false;        // the last commit failed
  bool closing_ = false;        // the program is ending: nothing more is shown
  LastCommand last_;
  bool enabled_ = false;  // a journal file is kept, or will be at the first commit
  std::unique_ptr<JournalFile> file_;
  UndoHistory history_;

  // The current command's changes, and what is known about the state between commands.
  LinkChanges link_;
  std::uint64_t chain_ = 0;
  bool replaying_ = false;           // the current command is UNDO or REDO: no new step
  std::vector<std::uint32_t> seen_;  // slots 0 to the store's highest point
  std::uint32_t serial_ = 0;
  PlotState plot_;  // the plot list after the last command
  // Each point as the journal last saw it, for the attributes a command takes away. This and
  // pointValues_ grow to the highest point number used, so that start-up touches none of them.
  std::vector<PointRecord> kept_;
  bool plotTouched_ = false;  // UNDO or REDO has just put a plot list back

  // Recorded, not yet committed: the values of the points and registers as the commands that
  // changed them left them, and whether the plot list changed.
  std::vector<int> pendingPoints_;
  std::vector<PointRecord> pointValues_;
  std::vector<bool> pointPending_;
  std::vector<int> pendingRegisters_;
  std::array<double, kRegisterSlots> registerValues_{};
  std::array<bool, kRegisterSlots> registerPending_{};
  bool plotPending_ = false;
  bool anyPending_ = false;
  std::chrono::steady_clock::time_point pendingSince_;
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
