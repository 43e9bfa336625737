#pragma once

// The fixed tables of the calculator: the commands in their order, the format reminders,
// and the label tables of the traverse listing and the curves.

#include <array>
#include <optional>
#include <string_view>

#include "loop/handlers.hpp"

namespace korvelin {

struct CommandEntry {
  std::string_view mnemonic;
  Handler handler;
};

inline constexpr int kCommandCount = 46;
inline constexpr int kFormatHelpRows = 27;

// Entry k-1 holds command number k.
extern const std::array<CommandEntry, kCommandCount> CommandTable;
// Row k-1 holds the reminder of format help index k.
extern const std::array<std::string_view, kFormatHelpRows> FormatHelpTable;
// Row r-1, column c-1: the heading texts of the traverse listing's direction styles.
extern const std::array<std::array<std::string_view, 3>, 2> DirectionHeadingTable;
extern const std::array<std::string_view, 3> CurvePointLabelTable;

// The command number of `mnemonic` (matched exactly, case included), or nullopt.
std::optional<int> findCommand(std::string_view mnemonic);

class Session;
// Shows the reminder of the session's format help index in reverse video from column 14 of
// the row above the cursor, unless the command is a repeat or reads from a command file.
void FormatHelpLine(Session& s);

}  // namespace korvelin
