#include "tools/calculator.hpp"

#include <cmath>

#include "core/plain_number.hpp"
#include "core/precision.hpp"
#include "loop/command_frame.hpp"
#include "loop/data_entry.hpp"
#include "loop/session.hpp"
#include "platform/screen.hpp"
#include "tools/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

bool isOperator(char c) {
  return c == '+' || c == '-' || c == '*' || c == '/' || c == '^' || c == '=';
}

struct Operand {
  Real value = 0;
  int registerNumber = 0;  // for a register reference
};

// An operand text: "D" or "A" and a register number 1 to 99, or a number (empty or
// non-numeric text is 0). nullopt for a register number out of range.
std::optional<Operand> evaluateOperand(const std::string& text, const Registers& registers) {
  const bool distance = !text.empty() && text[0] == 'D';
  const bool angle = !text.empty() && text[0] == 'A';
  if (!distance && !angle) return Operand{readNumber(text), 0};
  const Real n = readNumber(std::string_view(text).substr(1));
  const auto r = roundedWhole(n, 1, kHighestRegister);
  if (n < 1 || n > kHighestRegister || !r) return std::nullopt;
  return Operand{distance ? registers.distance(*r) : saturatedKept(registers.angle(*r)), *r};
}

Real combine(Real a, char op, Real b) {
  switch (op) {
    case '+':
      return a + b;
    case '-':
      return a - b;
    case '*':
      return a * b;
    case '/':
      return a / b;
    case '^':
      return std::pow(a, b);
    default:
      return a;  // "=": the target's own value
  }
}

std::string withoutBlanks(std::string_view typed) {
  std::string line;
  for (char c : typed) {
    if (c != ' ') line.push_back(c);
  }
  return line;
}

enum class LineEnd { Next, Leave, Refused };

// Reads, evaluates, stores and shows one calculator line.
LineEnd calculateOneLine(Session& s) {
  const std::string typed = s.keyboardLine("?");
  if (typed == "END" || typed == "RETURN" || typed == "Q") return LineEnd::Leave;
  const auto outcome = evaluateCalculatorLine(typed, s.registers);
  if (!outcome) return LineEnd::Refused;
  switch (outcome->target) {
    case CalculatorTarget::Angle:
      s.registers.setAngle(outcome->targetRegister, outcome->result);
      break;
    case CalculatorTarget::Distance:
      s.registers.setDistance(outcome->targetRegister, outcome->result);
      break;
    case CalculatorTarget::None:
      break;
  }
  if (outcome->show) {
    // Right after the typed text on its row; a value that would not fit there, its trailing
    // blank included, goes to the start of the next row, where the cursor already stands.
    Console& c = s.console;
    const std::string value = plainNumber(outcome->result, kKeptPrecision);
    // The "?" prompt and the typed text take the first columns; one blank after them.
    const int column = static_cast<int>(typed.size()) + 2;
    if (column + static_cast<int>(value.size()) - 1 <= Screen::kColumns) {
      c.moveTo(c.row() - 1, column);
    }
    c.printLine(value);
  }
  return LineEnd::Next;
}

}  // namespace

std::optional<CalculatorLine> splitCalculatorLine(std::string_view line) {
  CalculatorLine split;
  int k = 0;
  size_t start = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    if (!isOperator(line[i])) continue;
    if (k == 2) return std::nullopt;  // a third operator
    split.operators[k] = line[i];
    split.operands[k] = std::string(line.substr(start, i - start));
    ++k;
    start = i + 1;
  }
  if (start < line.size()) {
    split.operands[k] = std::string(line.substr(start));
    ++k;
  }
  if (k < 1 || split.operators[0] != '=') return std::nullopt;
  split.count = k;
  return split;
}

std::optional<CalculatorOutcome> evaluateCalculatorLine(std::string_view typed,
                                                        const Registers& registers) {
  const auto line = splitCalculatorLine(withoutBlanks(typed));
  if (!line) return std::nullopt;
  std::array<Real, 3> value{};
  int target = 0;
  for (int i = 0; i < line->count; ++i) {
    const auto operand = evaluateOperand(line->operands[i], registers);
    if (!operand) return std::nullopt;
    value[i] = operand->value;
    if (i == 0) target = operand->registerNumber;
  }

  CalculatorOutcome outcome;
  switch (line->count) {
    case 1:
      outcome.result = value[0];
      break;
    case 2:
      outcome.result = value[1];
      break;
    default:
      outcome.result =
          line->operators[1] == '=' ? value[0] : combine(value[1], line->operators[1], value[2]);
      break;
  }
  if (!std::isfinite(outcome.result)) return std::nullopt;

  const std::string& targetText = line->operands[0];
  if (!targetText.empty() && targetText[0] == 'A') outcome.target = CalculatorTarget::Angle;
  if (!targetText.empty() && targetText[0] == 'D') outcome.target = CalculatorTarget::Distance;
  outcome.targetRegister = target;
  outcome.show = line->count == 1;
  return outcome;
}

void handleRth(Session& s) {
  for (;;) {
    showFormatHelp(s, FormatHelp::SeeDocumentation);
    s.switchToKeyboard();
    LineEnd end = LineEnd::Next;
    while (end == LineEnd::Next)
      end = calculateOneLine(s);
    if (end == LineEnd::Leave) return;
    s.invalidData();
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
