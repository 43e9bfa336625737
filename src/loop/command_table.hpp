#pragma once

// The command table: every command's number, mnemonic and handler. Each subsystem folder lists
// its own commands in its commands.hpp; app/command_table.cpp puts the lists together in the
// order of the command numbers and hands the table to the loop (runProgram).

#include <optional>
#include <span>
#include <string_view>

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// A command handler reads its own data and prints its own results.
using Handler = void (*)(Session&);

struct CommandEntry {
  int number = 0;  // the command number: the place in the table, counted from 1
  std::string_view mnemonic;
  Handler handler = nullptr;
};

// The command table: entry k-1 holds command number k.
using CommandTable = std::span<const CommandEntry>;

// The command number of `mnemonic` in `commands` (matched exactly, case included), or nullopt.
std::optional<int> findCommand(CommandTable commands, std::string_view mnemonic);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
