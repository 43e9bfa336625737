#pragma once

// The frame around nearly every command: the format reminder, the data entry, the quit
// answer, and the restart after unusable data. A handler hands the frame its algorithm.

#include <utility>

#include "core/errors.hpp"
#include "core/precision.hpp"
#include "loop/data_entry.hpp"
#include "loop/format_help.hpp"
#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// What a command does when its data cannot be used: ask again (the usual rule), ask again on
// the next row without leaving a row free after an undefined point (HAL's curve entries), or
// end.
enum class OnInvalid { AskAgain, AskAgainAtOnce, End };

// Reports an entry that names an empty point: "POINT n IS UNDEFINED" after the bell; input
// comes from the keyboard afterwards. With `leaveRow` a row is left free after the message for
// the reminder, which would otherwise overwrite it.
void reportUndefinedPoint(Session& s, const UndefinedPoint& u, bool leaveRow);

// Runs `body(entry)` on one data entry. The quit answer ends the command without calling it.
// A value that is not a finite number, or InvalidData or UndefinedPoint raised by the body
// (before it has changed anything), make the command report and start again, or end.
template <typename Body>
void withDataEntry(Session& s, FormatHelp reminder, Body&& body,
                   OnInvalid onInvalid = OnInvalid::AskAgain) {
  for (;;) {
    showFormatHelp(s, reminder);
    readDataEntry(s);
    const DataEntry& e = s.entry;
    if (e.isQuit()) return;
    try {
      e.expectFinite();
      body(e);
      return;
    } catch (const InvalidData&) {
      s.invalidData();
    } catch (const UndefinedPoint& u) {
      reportUndefinedPoint(s, u, onInvalid == OnInvalid::AskAgain);
    }
    if (onInvalid == OnInvalid::End) return;
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
