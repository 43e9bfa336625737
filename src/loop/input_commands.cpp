// COM, XCF and KB: comments, running a command file, and handing control to the keyboard.

#include "loop/input_commands.hpp"

#include "loop/commands.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void reportFileNotFound(Session& s, const std::string& name) {
  s.fileNotFound(name);
  s.switchToKeyboard();
}

void startCommandFile(Session& s, const std::string& name) {
  if (name.empty() || name == " " || name == s.loop.commandFileName) {
    if (!s.loop.commandFileName.empty()) s.loop.inputSource = InputSource::FILE;
    return;
  }
  s.closeCommandFile();
  auto file = CommandFile::open(name);
  if (!file) {
    reportFileNotFound(s, name);
    return;
  }
  runCommandFile(s, name, std::move(*file));
}

void runCommandFile(Session& s, const std::string& name, CommandFile file) {
  s.commandFile = std::move(file);
  s.loop.commandFileName = name;
  s.loop.inputSource = InputSource::FILE;
}

void handleCom(Session& s) {
  for (;;) {
    const std::string line = s.readDataLine();
    // A line read from the file was echoed; one typed at the keyboard (also after the file
    // ended) is shown again below the prompt.
    if (s.loop.inputSource == InputSource::KB) s.console.printLine(line);
    if (line.empty() || line.back() != '/') return;
  }
}

void handleXcf(Session& s) { startCommandFile(s, s.readNameItem("FILE NAME")); }

void handleKb(Session& s) { s.switchToKeyboard(); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
