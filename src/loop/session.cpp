#include "loop/session.hpp"

#include "loop/errors.hpp"
#include "platform/exit_signals.hpp"

namespace korvelin {

Point Session::input(int p) const {
  if (points.isEmpty(p)) throw UndefinedPoint{p};
  return points.get(p);
}

void Session::fail(std::string_view message) {
  console.bell();
  console.printLine(message);
}

void Session::invalidData() {
  fail("INVALID DATA");
  switchToKeyboard();
}

void Session::closeCommandFile() {
  commandFile.reset();
  loop.commandFileName.clear();
  loop.inputSource = InputSource::KB;
}

void Session::atSafePoint() {
  if (const int n = pendingExitSignal()) throw ProgramExit{128 + n};
}

std::string Session::keyboardLine(std::string_view prompt) {
  journal.commit();
  atSafePoint();
  auto line = console.readLine(prompt);
  atSafePoint();
  if (!line) throw ProgramExit{0};
  return std::move(*line);
}

std::vector<std::string> Session::keyboardItems(std::string_view prompt, size_t count) {
  for (;;) {
    std::vector<std::string> items = splitItems(keyboardLine(prompt));
    if (items.size() == count) return items;
    console.printLine("?Redo from start");
  }
}

std::string Session::keyboardItem(std::string_view prompt) {
  return std::move(keyboardItems(prompt, 1).front());
}

bool Session::commandFileEnded() {
  if (loop.inputSource != InputSource::FILE) return false;
  if (commandFile && !commandFile->atEnd()) return false;
  console.printLine("END OF COMMAND FILE REACHED");
  closeCommandFile();
  return true;
}

std::string Session::readDataLine() {
  if (loop.inputSource == InputSource::FILE && !commandFileEnded()) {
    std::string line = commandFile->readLine();
    console.printLine(line);
    return line;
  }
  return keyboardLine("?");
}

std::optional<std::string> Session::readCommandFileItem() {
  if (loop.inputSource != InputSource::FILE || commandFileEnded()) return std::nullopt;
  return commandFile->readItem();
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

char Session::waitKey() {
  journal.commit();
  atSafePoint();
  auto key = console.waitKey();
  atSafePoint();
  return key ? *key : '\r';
}

}  // namespace korvelin
