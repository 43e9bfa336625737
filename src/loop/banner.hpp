#pragma once

#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// Shows the message file (found in the session's shipped-file folders), waits for a key and
// checks the file's character-code total against `expectedTotal`. A missing, unreadable or
// altered file ends the program with status 1.
void showBanner(Session& s, double expectedTotal);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
