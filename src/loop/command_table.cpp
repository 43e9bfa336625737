/*
 * Scans the table from the front, so of two entries with equal mnemonics the first gives the
 * number.
 */
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

std::optional<int> findCommand(CommandTable commands, std::string_view mnemonic) {
  for (const CommandEntry& command : commands) {
    if (command.mnemonic == mnemonic) return command.number;
  }
  return std::nullopt;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
