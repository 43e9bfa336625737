#pragma once

// What the fuzz targets share: a keyboard fed from the fuzz input that notices a program
// waiting on it forever, a scratch folder for the files a session writes, the checks of the
// point store and the registers, and an independent reading of a number as the data-entry
// parser takes it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "loop/session.hpp"
#include "platform/keyboard.hpp"

namespace korvelin::fuzz {

// Prints what went wrong and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void finding(std::string_view what);

// The input cut into keyboard lines as the stream keyboard cuts them (platform/line_reader.hpp).
std::vector<std::string> splitLines(std::string_view text);

// A keyboard that types the given lines. At the end of the input every read reports the end;
// a program that keeps reading after the end (a key wait in a loop) is a finding.
class ScriptKeyboard final : public Keyboard {
 public:
  explicit ScriptKeyboard(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::optional<std::string> readLine(std::string_view prompt) override;
  std::optional<char> readKey() override;
  bool echoes() const override { return false; }

  // Lines and keys taken so far, the end-of-input answers included.
  std::uint64_t reads() const { return reads_; }

 private:
  void afterEnd();

  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  std::uint64_t reads_ = 0;
  std::uint64_t readsAfterEnd_ = 0;
};

// Creates a scratch folder (in /dev/shm where it can, else /tmp) and makes it the current
// folder of the process. Called once, from LLVMFuzzerInitialize.
void enterScratchFolder(const char* tag);
// Removes every file the previous input left in the scratch folder, so that each input runs
// on the same empty folder.
void emptyScratchFolder();

// A session input that could name a file outside the scratch folder: a ".." or a "/" that is
// not the last character of its line (a "/" at the end of a line is the repeat mark). Such
// inputs are skipped: the targets run as root and must not write anywhere else.
bool couldLeaveScratchFolder(std::string_view text);

// Every coordinate and register value is a finite number; on failure names the slot.
void checkStores(const Session& s, std::string_view after);

// Runs a plain session typing `lines` until it ends, checking the stores after every pass of
// the command loop.
void runCheckedSession(std::vector<std::string> lines);

// Writes `bytes` to the file `name` in the current folder.
void writeFile(const std::string& name, std::string_view bytes);

// The standard decimal reading of a data-entry field, written afresh from the rules: blanks
// anywhere are ignored, an optional sign, digits with an optional point, an optional exponent
// (E, also e) with its own sign; reading stops at the first character that cannot continue
// the number; no number gives 0. Rounded to the kept precision.
Real referenceNumber(std::string_view text);

}  // namespace korvelin::fuzz
