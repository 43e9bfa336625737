#pragma once

// The frame around nearly every command: the format reminder, the data entry, the quit
// answer, and the restart after unusable data. A handler hands the frame its algorithm.

#include <cmath>
#include <utility>

#include "loop/data_entry.hpp"
#include "loop/errors.hpp"
#include "loop/session.hpp"

namespace korvelin {

// What a command does when its data cannot be used: ask again (the usual rule) or end.
enum class OnInvalid { AskAgain, End };

// Shows the reminder of FormatHelpTable row `helpIndex` (0: no reminder).
void showFormatHelp(Session& s, int helpIndex);

// Reports a rejected entry: "INVALID DATA", or "POINT n IS UNDEFINED", each after the bell;
// input comes from the keyboard afterwards.
void reportInvalidData(Session& s);
// When the command asks again, the reminder that follows gets a row of its own: the message
// is longer than the 13 columns a reminder leaves free.
void reportUndefinedPoint(Session& s, const UndefinedPoint& u,
                          OnInvalid next = OnInvalid::AskAgain);

// Runs `body(entry)` on one data entry. The quit answer ends the command without calling it.
// A value that is not a finite number, or InvalidData or UndefinedPoint raised by the body
// (before it has changed anything), make the command report and start again, or end.
template <typename Body>
void withDataEntry(Session& s, int helpIndex, Body&& body,
                   OnInvalid onInvalid = OnInvalid::AskAgain) {
  for (;;) {
    showFormatHelp(s, helpIndex);
    readDataEntry(s);
    const DataEntry& e = s.entry;
    if (e.isQuit()) return;
    try {
      for (int i = 1; i <= e.count(); ++i) {
        if (!std::isfinite(e.value(i))) throw InvalidData{};
      }
      body(e);
      return;
    } catch (const InvalidData&) {
      reportInvalidData(s);
    } catch (const UndefinedPoint& u) {
      reportUndefinedPoint(s, u, onInvalid);
    }
    if (onInvalid == OnInvalid::End) return;
  }
}

}  // namespace korvelin
