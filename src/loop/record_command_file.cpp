// CCF: records the lines typed at the keyboard as a command file, up to the line "END".

#include <string>

#include "core/errors.hpp"
#include "core/precision.hpp"
#include "loop/commands.hpp"
#include "loop/session.hpp"
#include "platform/atomic_file.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

void invalidFileName(Session& s) {
  s.fail("INVALID FILE NAME");
  s.switchToKeyboard();
}

}  // namespace

void handleCcf(Session& s) {
  const std::string name = s.keyboardItem("FILE NAME? ");
  AtomicFile file(name);
  if (!file.ok()) return invalidFileName(s);
  for (;;) {
    std::string line;
    try {
      line = s.keyboardLine("");
    } catch (const ProgramExit&) {
      // The keyboard input ended, which ends the program as STOP does: the lines typed so
      // far are kept, as a file open at the end of the program keeps what was written.
      file.commit();
      throw;
    }
    if (line == "END") break;
    file.write(line + "\r\n");
    if (!file.ok()) return invalidFileName(s);
  }
  if (!file.commit()) invalidFileName(s);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
