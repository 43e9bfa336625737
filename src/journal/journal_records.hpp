#pragma once

// What the session journal keeps: the values of changed points and registers, the plot list,
// and the undo steps, each a command's changes with the values before and after it.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/point.hpp"
#include "core/point_store.hpp"
#include "core/register_numbers.hpp"

namespace korvelin {

// A register slot: the angle registers are slots 0 to 99, the distance registers 100 to 199,
// the combined factor slot 200.
inline constexpr int kCombinedFactorSlot = 2 * (kHighestRegister + 1);
inline constexpr int kRegisterSlots = kCombinedFactorSlot + 1;

inline constexpr bool isDistanceSlot(int slot) {
  return slot > kHighestRegister && slot < kCombinedFactorSlot;
}
inline constexpr int slotNumber(int slot) {
  return slot == kCombinedFactorSlot ? kCombinedFactorRegister : slot % (kHighestRegister + 1);
}
inline constexpr int registerSlot(bool distance, int r) {
  if (r == kCombinedFactorRegister) return kCombinedFactorSlot;
  return distance ? kHighestRegister + 1 + r : r;
}

// One point as the journal keeps it, with the elevation and description kept beside the
// store (empty when the point has none).
struct PointRecord {
  Point at;
  std::optional<double> elevation;
  std::optional<std::string> description;
};

// The most entries of the plot list.
inline constexpr int kMostPlotEntries = 300;

// The plot list as it stands between commands: the entries the next empty PLOT draws again.
struct PlotState {
  std::vector<int> entries;
  friend bool operator==(const PlotState&, const PlotState&) = default;
};

struct PointChange {
  int number = 0;
  PointRecord before;
  PointRecord after;
};

struct RegisterChange {
  int slot = 0;
  double before = 0;
  double after = 0;
};

// What one command changed (a whole repeat chain of one command is one step).
struct UndoStep {
  std::int64_t id = 0;
  std::string mnemonic;
  std::vector<PointChange> points;
  std::vector<RegisterChange> registers;
  std::optional<PlotState> plotBefore;
  std::optional<PlotState> plotAfter;
};

// The newest command a journal holds: its number in the session (every command that changed
// something counts), its mnemonic and when it ran (seconds since the epoch).
struct LastCommand {
  std::uint64_t number = 0;
  std::string mnemonic;
  std::int64_t time = 0;
};

// The whole of a journal read back: the state after its last committed command and its undo
// steps, oldest first; `undone` of them, the newest, are on the redo list.
struct JournalContents {
  bool doublePrecision = false;
  int highestPoint = kHighestPoint;  // the store's size the journal was kept with
  bool usSurveyFoot = false;         // the job's foot: US survey feet, else international
  std::int64_t lastCommit = 0;       // seconds since the epoch
  LastCommand last;
  std::vector<std::pair<int, PointRecord>> points;
  std::array<double, kRegisterSlots> registers{};
  PlotState plot;
  std::vector<UndoStep> steps;
  std::size_t undone = 0;

  // The used points the contents hold.
  int usedPoints() const;
  // The registers of either kind that hold a value.
  int usedRegisters() const;
};

}  // namespace korvelin
