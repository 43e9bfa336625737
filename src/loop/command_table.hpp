#pragma once

// The command table: every command's number, mnemonic and handler. Each subsystem folder lists
// its own commands in its commands.hpp; app/command_table.cpp puts the lists together in the
// order of the command numbers.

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

// Entry k-1 holds command number k.
extern const std::span<const CommandEntry> CommandTable;
extern const int kCommandCount;

// The command number of `mnemonic` (matched exactly, case included), or nullopt.
std::optional<int> findCommand(std::string_view mnemonic);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
