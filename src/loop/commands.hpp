#pragma once

// The commands of the loop itself (input sources, command files, the end, undo and redo) and
// their places in the command table.

#include <array>

#include "core/precision.hpp"
#include "loop/command_table.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleCom(Session& s);
void handleXcf(Session& s);
void handleKb(Session& s);
void handleStop(Session& s);
void handleCcf(Session& s);
void handleUndo(Session& s);
void handleRedo(Session& s);

inline constexpr std::array kLoopCommands = {
    CommandEntry{5, "COM", handleCom},     // a comment
    CommandEntry{6, "XCF", handleXcf},     // runs a command file
    CommandEntry{7, "KB", handleKb},       // input from the keyboard
    CommandEntry{29, "STOP", handleStop},  // ends the program
    CommandEntry{43, "CCF", handleCcf},    // records a command file
    CommandEntry{46, "UNDO", handleUndo},  // takes back the last change
    CommandEntry{47, "REDO", handleRedo},  // puts back what UNDO took back
};

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
