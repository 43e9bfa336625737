// COM, XCF and KB: comments, running a command file, and handing control to the keyboard.

#include "loop/input_commands.hpp"

#include "loop/handlers.hpp"
#include "loop/session.hpp"

namespace korvelin {

void startCommandFile(Session& s, const std::string& name) {
  s.closeCommandFile();
  s.commandFile = CommandFile::open(name);
  if (!s.commandFile) {
    s.fail("FILE " + name + " NOT FOUND");
    return;
  }
  s.loop.commandFileName = name;
  s.loop.inputSource = InputSource::FILE;
}

void handleCom(Session& s) {
  for (;;) {
    std::string line;
    if (s.loop.inputSource == InputSource::FILE) {
      line = s.readDataLine();
    } else {
      line = s.keyboardLine("?");
      s.console.printLine(line);
    }
    if (line.empty() || line.back() != '/') return;
  }
}

void handleXcf(Session& s) {
  const std::string name = s.readNameItem("FILE NAME");
  if (name.empty() || name == " " || name == s.loop.commandFileName) {
    if (!s.loop.commandFileName.empty()) s.loop.inputSource = InputSource::FILE;
    return;
  }
  startCommandFile(s, name);
}

void handleKb(Session& s) { s.switchToKeyboard(); }

}  // namespace korvelin
