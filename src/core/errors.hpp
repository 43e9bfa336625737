#pragma once

#include <cmath>
#include <string>

namespace korvelin {

// A computation met a value that is not a finite number (a division by zero, an overflow, a
// square root or arc function outside its domain). The command loop undoes the command's
// changes and reports "NO SOLUTION".
struct ArithmeticFault {};

// The data of an entry cannot be used (wrong count, a number out of range). The command frame
// answers "INVALID DATA" and asks again.
struct InvalidData {};

// A computing command named a point that holds no coordinates.
struct UndefinedPoint {
  int number;
};

// The program ends: after STOP, at the end of the keyboard input, or when the message file
// fails its check (the command loop itself returns after STOP and at the end of the input at
// its prompt, without an exception). A failure carries its reason for standard error.
struct ProgramExit {
  int status;
  std::string reason = {};
};

// The exit statuses of the program besides 0 (STOP or the end of the input).
inline constexpr int kExitMessageFile = 1;  // the message file is missing or altered
inline constexpr int kExitUsage = 2;        // a usage error, or the command file cannot be opened
inline constexpr int kExitReportLost = 3;   // standard output cannot be written

// Returns x, or raises ArithmeticFault when x is not a finite number.
inline double checked(double x) {
  if (!std::isfinite(x)) throw ArithmeticFault{};
  return x;
}

}  // namespace korvelin
