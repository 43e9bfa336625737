// The calculator's line evaluation, fed arbitrary lines with the registers holding arbitrary
// values.
//
// Input: the first 40 bytes are five doubles that fill the registers (register r takes value
// r mod 5; the distance register takes it in the kept precision, or 0 beyond its range); each
// further line is one calculator line. Every line's outcome is compared with an independent
// evaluator written from the calculator's rules: refused or not, the target, the register,
// the result (bit for bit) and whether it is shown. An accepted result is always finite and
// an accepted target register lies within 1 to 99.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "common/fuzz_support.hpp"
#include "core/registers.hpp"
#include "tools/calculator.hpp"

using namespace korvelin;

namespace {

constexpr std::size_t kRegisterBytes = 5 * sizeof(double);
constexpr Real kInfinity = std::numeric_limits<Real>::infinity();

// `v` in the kept precision, an infinity beyond its range.
Real kept(double v) {
  if (std::fabs(v) > std::numeric_limits<Real>::max()) return v > 0 ? kInfinity : -kInfinity;
  return static_cast<Real>(v);
}

struct Reference {
  CalculatorTarget target = CalculatorTarget::None;
  int registerNumber = 0;
  Real result = 0;
  bool show = false;
};

std::optional<Reference> referenceLine(const std::string& typed, const Registers& reg) {
  std::string line;
  for (char c : typed) {
    if (c != ' ') line += c;
  }
  std::string ops;
  std::string operand[3];
  int k = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (std::string_view("+-*/^=").find(line[i]) == std::string_view::npos) continue;
    ++k;
    if (k > 2) return std::nullopt;
    ops += line[i];
    operand[k - 1] = line.substr(start, i - start);
    start = i + 1;
  }
  if (start < line.size()) {
    operand[k] = line.substr(start);
    ++k;
  }
  if (k < 1 || ops.empty() || ops[0] != '=') return std::nullopt;

  Real value[3] = {0, 0, 0};
  int target = 0;
  for (int i = 0; i < k; ++i) {
    const std::string& t = operand[i];
    if (!t.empty() && (t[0] == 'D' || t[0] == 'A')) {
      const Real n = fuzz::referenceNumber(t.substr(1));
      if (n < 1 || n > kHighestRegister) return std::nullopt;
      const int r = static_cast<int>(std::round(n));
      value[i] = t[0] == 'D' ? reg.distance(r) : kept(reg.angle(r));
      if (i == 0) target = r;
    } else {
      value[i] = fuzz::referenceNumber(t);
    }
  }
  Reference x;
  if (k == 1) {
    x.result = value[0];
  } else if (k == 2) {
    x.result = value[1];
  } else {
    switch (ops[1]) {
      case '+':
        x.result = value[1] + value[2];
        break;
      case '-':
        x.result = value[1] - value[2];
        break;
      case '*':
        x.result = value[1] * value[2];
        break;
      case '/':
        x.result = value[1] / value[2];
        break;
      case '^':
        x.result = std::pow(value[1], value[2]);
        break;
      default:
        x.result = value[0];
        break;
    }
  }
  // A division by zero or an overflow refuses the line: no register takes it.
  if (!std::isfinite(x.result)) return std::nullopt;
  if (!operand[0].empty() && operand[0][0] == 'A') x.target = CalculatorTarget::Angle;
  if (!operand[0].empty() && operand[0][0] == 'D') x.target = CalculatorTarget::Distance;
  x.registerNumber = target;
  x.show = k == 1;
  return x;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kRegisterBytes) return -1;
  double header[5];
  std::memcpy(header, data, sizeof header);
  Registers reg;
  for (int r = 0; r <= kHighestRegister; ++r) {
    const double v = std::isfinite(header[r % 5]) ? header[r % 5] : 0;
    reg.setAngle(r, v);
    reg.setDistance(r, std::fabs(v) <= std::numeric_limits<Real>::max() ? static_cast<Real>(v) : 0);
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + kRegisterBytes,
                              size - kRegisterBytes);
  for (const std::string& line : fuzz::splitLines(text)) {
    const auto got = evaluateCalculatorLine(line, reg);
    const auto want = referenceLine(line, reg);
    if (got.has_value() != want.has_value()) {
      fuzz::finding("line \"" + line + "\" is " + (got ? "accepted" : "refused") +
                    ", expected the opposite");
    }
    if (!got) continue;
    if (!std::isfinite(got->result)) fuzz::finding("a result that is not finite was accepted");
    if (got->target != CalculatorTarget::None &&
        (got->targetRegister < 1 || got->targetRegister > kHighestRegister)) {
      fuzz::finding("target register " + std::to_string(got->targetRegister) + " out of range");
    }
    if (got->target != want->target || got->show != want->show ||
        (got->target != CalculatorTarget::None && got->targetRegister != want->registerNumber) ||
        std::memcmp(&got->result, &want->result, sizeof got->result) != 0) {
      fuzz::finding("line \"" + line + "\": result " + std::to_string(got->result) + ", expected " +
                    std::to_string(want->result));
    }
  }
  return 0;
}
