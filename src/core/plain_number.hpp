#pragma once

// The plain number form of the calculator's files and of the register calculator's answers.

#include <string>

namespace korvelin {

enum class Precision { Single, Double };

// The plain number form: a blank (or '-' for a negative number), the shortest decimal
// form of the value to 7 (Single) or 16 (Double) significant digits, no leading zero before
// the point of a value below 1, exponent form beyond that range, then one blank.
// Raises ArithmeticFault for a value that is not finite.
std::string plainNumber(double value, Precision precision);
void appendPlainNumber(std::string& out, double value, Precision precision);

}  // namespace korvelin
