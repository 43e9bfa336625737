#pragma once

// The register calculator: lines such as D5=D1+D2 or A3=A1-12.5 that combine register values
// and typed numbers in the kept precision and store the result in a register.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/precision.hpp"
#include "core/registers.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

// One calculator line split at its operators ("+", "-", "*", "/", "^", "="), filled from the
// left: at most two operators and three operand texts.
struct CalculatorLine {
  std::array<char, 2> operators{};      // operator slots 1 and 2; 0 when empty
  std::array<std::string, 3> operands;  // operand texts 1 to 3
  int count = 0;                        // operands the line has (k)
};

// Splits a line whose blanks are already removed. nullopt when the line is refused: more
// than two operators, no operator "=", or another operator before the first "=".
std::optional<CalculatorLine> splitCalculatorLine(std::string_view line);

enum class CalculatorTarget { None, Angle, Distance };

// What one accepted line does: the value it computes, the register it stores it in, and
// whether the value is shown (a line holding only a target and "=").
struct CalculatorOutcome {
  CalculatorTarget target = CalculatorTarget::None;
  int targetRegister = 0;
  Real result = 0;
  bool show = false;
};

// Evaluates one line as typed (blanks anywhere). nullopt when the line is refused: empty,
// badly formed, a register number outside 1 to 99, or a result that is not a finite number
// (a division by zero, an overflow, a power outside its domain).
std::optional<CalculatorOutcome> evaluateCalculatorLine(std::string_view typed,
                                                        const Registers& registers);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
