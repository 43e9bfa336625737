#pragma once

// The whole state of one run of the calculator and the input services every command uses.
// No globals: a test can run many sessions side by side.

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cogo/registers.hpp"
#include "loop/command_file.hpp"
#include "loop/data_entry.hpp"
#include "platform/console.hpp"
#include "points/point_attributes.hpp"
#include "points/point_store.hpp"

namespace korvelin {

enum class InputSource { KB, FILE };

inline constexpr int kMostListEntries = 300;

struct CommandLoopState {
  InputSource inputSource = InputSource::KB;
  std::string commandFileName;  // empty: no command file is open
  std::string currentCommand;
  std::string previousCommand;
  int commandNumber = 0;
  int repeatRequest = 0;    // 1 when an entry starts, 2 when it ended with "/"
  int repeatIndicator = 0;  // the repeat request at the top of the pass; 2 for a repeat
  int pendingPlotCount = 0;
  int lastPlotCount = 0;
  double runningAreaTotal = 0;
  int formatHelpIndex = 0;
  std::string messageFileName = "KORVELIN.MSG";
};

// The plot list: 0 separates runs of lines, a positive entry is a point, a negative entry
// the centre of an arc between its neighbours.
struct PlotList {
  std::array<int, kMostListEntries + 1> entries{};  // entries[1..pendingPlotCount]
};

class Session {
 public:
  explicit Session(Console& console) : console(console) {}

  Console& console;
  CommandLoopState loop;
  PointStore points;
  PointAttributes attributes;  // the elevations and descriptions of the points (IMP)
  Registers registers;
  PlotList plot;
  std::optional<CommandFile> commandFile;
  DataEntry entry;  // the most recent data entry
  // Where the shipped message and help files are looked for, in order.
  std::vector<std::filesystem::path> shippedFolders{"."};

  // A stored point that a computation reads; an empty point raises UndefinedPoint.
  Point input(int p) const;

  // Bell and a message line (error and warning messages).
  void fail(std::string_view message);
  // The wrong-count convention: bell, "INVALID DATA", input from the keyboard.
  void invalidData();
  void switchToKeyboard() { loop.inputSource = InputSource::KB; }
  void closeCommandFile();

  // One line typed at the keyboard after `prompt`; the end of the keyboard input ends the
  // program as STOP does.
  std::string keyboardLine(std::string_view prompt);
  // One item typed at the keyboard after `prompt` (the "OPTION" and file-name prompts): a
  // line holding more than one item is asked again with "?Redo from start".
  std::string keyboardItem(std::string_view prompt);
  // A line of exactly `count` items typed at the keyboard after `prompt`, asked again with
  // "?Redo from start" otherwise.
  std::vector<std::string> keyboardItems(std::string_view prompt, size_t count);
  // A data line: "?" and a typed line at the keyboard, or the next command-file line,
  // echoed on a line of its own.
  std::string readDataLine();
  // An item such as a file name: `prompt` and one typed item at the keyboard, or the next
  // command-file item, echoed on a line of its own.
  std::string readNameItem(std::string_view prompt);
  // The next item of the command file, not echoed; nullopt when input is from the keyboard,
  // or when the file has ended (which is announced, and input is from the keyboard after it).
  std::optional<std::string> readCommandFileItem();
  // A question answered at the keyboard, also while a command file runs: the text, "? ",
  // and the typed line.
  std::string askKeyboard(std::string_view question);
  // Waits for a key press at the keyboard; at the end of the input it returns at once.
  char waitKey();

 private:
  // The command file is at its end while a command reads: say so, close it, and read from
  // the keyboard from now on.
  bool commandFileEnded();
};

}  // namespace korvelin
