#pragma once

// The command table of the calculator: every folder's commands in the order of their numbers.

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// Entry k-1 holds command number k.
CommandTable commandTable();

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
