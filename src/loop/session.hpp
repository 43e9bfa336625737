#pragma once

// The whole state of one run of the calculator and the input services every command uses.
// No globals: a test can run many sessions side by side.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/grid_ground.hpp"
#include "core/point_attributes.hpp"
#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "core/registers.hpp"
#include "loop/command_table.hpp"
#include "loop/data_entry.hpp"
#include "loop/session_journal.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

enum class InputSource { KB, FILE };

inline constexpr int kMostListEntries = 300;

// The repeat request of a data entry: an entry that ended with "/" asks for the command again
// (or, inside a command that reads several entries, for one entry more).
inline constexpr int kRepeatNotRequested = 1;
inline constexpr int kRepeatRequested = 2;

struct CommandLoopState {
  CommandTable commands;  // the commands the loop runs, given by runProgram
  InputSource inputSource = InputSource::KB;
  std::string commandFileName;  // empty: no command file is open
  std::string currentCommand;
  std::string previousCommand;
  int commandNumber = 0;
  int repeatRequest = 0;    // kRepeatNotRequested when an entry starts, kRepeatRequested when
                            // it ended with "/"
  int repeatIndicator = 0;  // the repeat request at the top of the pass
  int pendingPlotCount = 0;
  int lastPlotCount = 0;
  // Work a command leaves for the loop to do before its next prompt (the drawing of PLOT);
  // the loop runs it once, at the top of the next pass that is not a repeat.
  void (*beforeNextPrompt)(Session&) = nullptr;
  double runningAreaTotal = 0;
  int formatHelpIndex = 0;
  bool stopped = false;  // STOP: the session ends after this pass
  std::string messageFileName = "KORVELIN.MSG";
};

// The plot list: 0 separates runs of lines, a positive entry is a point, a negative entry
// the centre of an arc between its neighbours.
struct PlotList {
  std::array<int, kMostListEntries + 1> entries{};  // entries[1..pendingPlotCount]
};

class Session {
 public:
  // A session whose point store holds points 1 to `highestPoint` (--points=N).
  explicit Session(Console& io, int highestPoint = kHighestPoint)
      : console(io), points(highestPoint), journal(highestPoint) {}

  Console& console;
  CommandLoopState loop;
  PointStore points;
  PointAttributes attributes;  // the elevations and descriptions of the points (IMP)
  Registers registers;
  PlotList plot;
  Foot foot = Foot::International;  // the job's foot (--foot)
  std::optional<CommandFile> commandFile;
  DataEntry entry;  // the most recent data entry
  // The rows a command works out before it shows them; kept from command to command, so
  // that a batch run reuses its room instead of allocating per line.
  std::string rowBuffer;
  // What commands change, kept on disk while the session runs, and the undo steps.
  SessionJournal journal;
  // Where the shipped message and help files are looked for, in order.
  std::vector<std::filesystem::path> shippedFolders{"."};

  // A stored point that a computation reads; an empty point raises UndefinedPoint.
  Point input(int p) const {
    if (points.isEmpty(p)) undefinedPoint(p);
    return points.get(p);
  }

  // Raises UndefinedPoint for point p.
  [[noreturn]] static void undefinedPoint(int p);

  // Bell and a message line (error and warning messages).
  void fail(std::string_view message);
  // Bell and "FILE name NOT FOUND": the one report of a file that cannot be opened, read or
  // written.
  void fileNotFound(std::string_view name);
  // The wrong-count convention: bell, "INVALID DATA", input from the keyboard.
  void invalidData();
  void switchToKeyboard() { loop.inputSource = InputSource::KB; }
  void closeCommandFile();

  // One line typed at the keyboard after `prompt`; the end of the keyboard input ends the
  // program as STOP does.
  std::string keyboardLine(std::string_view prompt, LineHistory history = LineHistory::Data);
  // One item typed at the keyboard after `prompt` (the "OPTION" and file-name prompts): a
  // line holding more than one item is asked again with "?Redo from start".
  std::string keyboardItem(std::string_view prompt);
  // A line of exactly `count` items typed at the keyboard after `prompt`, asked again with
  // "?Redo from start" otherwise. A line whose first item is `alone` (a quit answer) is taken
  // with however many items it has.
  std::vector<std::string> keyboardItems(std::string_view prompt, size_t count,
                                         std::optional<std::string_view> alone = std::nullopt,
                                         LineHistory history = LineHistory::Data);
  // The same; nullopt at the end of the keyboard input, which the caller ends the program for
  // (the command loop, at its prompt: a session's usual end costs no exception).
  std::optional<std::vector<std::string>> keyboardItemsOrEnd(
      std::string_view prompt, size_t count, std::optional<std::string_view> alone = std::nullopt,
      LineHistory history = LineHistory::Data);
  // A data line: "?" and a typed line at the keyboard, or the next command-file line,
  // echoed on a line of its own.
  std::string readDataLine();
  // The same into `line`, whose storage is reused (a batch run reads its lines without
  // taking memory for each).
  void readDataLine(std::string& line);
  // An item such as a file name: `prompt` and one typed item at the keyboard, or the next
  // command-file item, echoed on a line of its own.
  std::string readNameItem(std::string_view prompt);
  // The next item of the command file, not echoed; nullopt when input is from the keyboard,
  // or when the file has ended (which is announced, and input is from the keyboard after it).
  std::optional<std::string> readCommandFileItem();
  // The same for the rest of the command file's line (or its next line), commas included.
  std::optional<std::string> readCommandFileLine();
  // A question answered at the keyboard, also while a command file runs: the text, "? ",
  // and the typed line.
  std::string askKeyboard(std::string_view question);
  // Waits for a key press at the keyboard; at the end of the input it returns at once.
  char waitKey();
  // The lines a listing shows before it waits for a key: a screenful above the prompt's row.
  static constexpr int kListPause = 23;
  // A safe point between commands and between command-file lines: signals are acted on, and
  // Ctrl-C while a command file runs raises InputCancelled.
  void safePoint();
  // After Ctrl-C ended a command: a command file that was running is closed.
  void commandCancelled();

 private:
  // The journal's commit before a keyboard read or key wait.
  void commitBeforeKeyboard();
  // The command file is at its end while a command reads: say so, close it, and read from
  // the keyboard from now on.
  bool commandFileEnded();
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
