/*
 * Gives commands their input and error reports, drawing on either the open command file or the
 * keyboard. A read passes a safe point, then takes from the file while that is the source; once
 * the file has ended, the same call goes on to the keyboard or returns nullopt. Keyboard reads
 * first show pending output and let the journal commit. The end of keyboard input and a cancelled
 * command file leave as exceptions, so callers see only usable input.
 */
#include "loop/session.hpp"

#include "core/errors.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void Session::undefinedPoint(int p) { throw UndefinedPoint{p}; }

void Session::fail(std::string_view message) {
  console.bell();
  console.printLine(message);
}

void Session::fileNotFound(std::string_view name) {
  fail("FILE " + std::string(name) + " NOT FOUND");
}

// Only the source changes here: the command file stays open at its position, unlike after
// closeCommandFile.
void Session::invalidData() {
  fail("INVALID DATA");
  switchToKeyboard();
}

void Session::closeCommandFile() {
  commandFile.reset();
  loop.commandFileName.clear();
  loop.inputSource = InputSource::KB;
}

void Session::commitBeforeKeyboard() {
  // The result on the screen first, then the sync, then the next prompt.
  console.showOutput();
  // With no input waiting the journal commits at once; otherwise only when its oldest pending
  // change has waited 200 ms, so piped input does not sync at every line.
  journal.commitBeforeRead(console.inputWaiting());
}

std::string Session::keyboardLine(std::string_view prompt, LineHistory history) {
  commitBeforeKeyboard();
  auto line = console.readLine(prompt, history);
  // Status 0 makes runProgram end the journal cleanly, as long as the report could be written.
  if (!line) throw ProgramExit{0};
  return std::move(*line);
}

std::vector<std::string> Session::keyboardItems(std::string_view prompt, size_t count,
                                                std::optional<std::string_view> alone,
                                                LineHistory history) {
  auto items = keyboardItemsOrEnd(prompt, count, alone, history);
  if (!items) throw ProgramExit{0};
  return std::move(*items);
}

std::optional<std::vector<std::string>> Session::keyboardItemsOrEnd(
    std::string_view prompt, size_t count, std::optional<std::string_view> alone,
    LineHistory history) {
  for (;;) {
    commitBeforeKeyboard();
    const auto line = console.readLine(prompt, history);
    if (!line) return std::nullopt;
    std::vector<std::string> items = splitItems(*line);
    if (items.size() == count || (alone && items.front() == *alone)) return items;
    console.printLine("?Redo from start");
  }
}

std::string Session::keyboardItem(std::string_view prompt) {
  return std::move(keyboardItems(prompt, 1).front());
}

bool Session::commandFileEnded() {
  if (loop.inputSource != InputSource::FILE) return false;
  // A FILE source with no open file counts as ended too, so after a false result under FILE,
  // commandFile holds a value and callers may dereference it.
  if (commandFile && !commandFile->atEnd()) return false;
  console.printLine("END OF COMMAND FILE REACHED");
  closeCommandFile();
  return true;
}

std::string Session::readDataLine() {
  std::string line;
  readDataLine(line);
  return line;
}

void Session::readDataLine(std::string& line) {
  safePoint();
  if (loop.inputSource == InputSource::FILE && !commandFileEnded()) {
    commandFile->readLine(line);
    console.printLine(line);
    return;
  }
  line = keyboardLine("?");
}

std::optional<std::string> Session::readCommandFileItem() {
  safePoint();
  if (loop.inputSource != InputSource::FILE || commandFileEnded()) return std::nullopt;
  return commandFile->readItem();
}

std::optional<std::string> Session::readCommandFileLine() {
  safePoint();
  if (loop.inputSource != InputSource::FILE || commandFileEnded()) return std::nullopt;
  std::string line;
  commandFile->readLine(line);
  return line;
}

std::string Session::readNameItem(std::string_view prompt) {
  if (auto item = readCommandFileItem()) {
    console.printLine(*item);
    return std::move(*item);
  }
  return keyboardItem(std::string(prompt) + "? ");
}

std::string Session::askKeyboard(std::string_view question) {
  return keyboardLine(std::string(question) + "? ");
}

void Session::safePoint() {
  console.safePoint();
  // The way out of a window too small: the session ends as at the end of the input.
  if (console.quitTyped()) throw ProgramExit{0};
  // The source is tested first, so an interrupt during keyboard input is not taken here.
  if (loop.inputSource == InputSource::FILE && console.takeInterrupt()) throw InputCancelled{};
}

void Session::commandCancelled() {
  // Cleared before the early return, so a command cancelled at the keyboard is not repeated
  // either.
  loop.repeatRequest = kRepeatNotRequested;
  if (loop.inputSource != InputSource::FILE) return;
  closeCommandFile();
  console.printLine("COMMAND FILE STOPPED");
}

char Session::waitKey() {
  commitBeforeKeyboard();
  auto key = console.waitKey();
  // The end of input counts as Enter instead of raising ProgramExit.
  return key ? *key : '\r';
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
