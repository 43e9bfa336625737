// The command table, put together from the command lists of the subsystem folders. This is
// the one file that knows every folder.

#include "app/command_table.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "adjust/commands.hpp"
#include "cogo/commands.hpp"
#include "curves/commands.hpp"
#include "exchange/commands.hpp"
#include "loop/commands.hpp"
#include "points/commands.hpp"
#include "tools/commands.hpp"
#include "traverse/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The lists one after the other, then ordered by command number.
template <std::size_t... N>
constexpr auto assemble(const std::array<CommandEntry, N>&... lists) {
  std::array<CommandEntry, (N + ...)> table{};
  std::size_t next = 0;
  const auto append = [&](const auto& list) {
    for (const CommandEntry& command : list)
      table[next++] = command;
  };
  (append(lists), ...);
  std::sort(table.begin(), table.end(),
            [](const CommandEntry& a, const CommandEntry& b) { return a.number < b.number; });
  return table;
}

constexpr auto kTable = assemble(kPointCommands, kLoopCommands, kCogoCommands, kTraverseCommands,
                                 kCurveCommands, kToolCommands, kExchangeCommands, kAdjustCommands);

// Every number from 1 up is taken exactly once, and no mnemonic twice.
constexpr bool wellNumbered() {
  for (std::size_t k = 0; k < kTable.size(); ++k) {
    if (kTable[k].number != static_cast<int>(k) + 1) return false;
    for (std::size_t j = 0; j < k; ++j) {
      if (kTable[j].mnemonic == kTable[k].mnemonic) return false;
    }
  }
  return true;
}
static_assert(wellNumbered(),
              "the commands must be numbered 1, 2, 3, ... each once, each named once");

}  // namespace

CommandTable commandTable() { return kTable; }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
