// DDF, DAF, RDF and RAF: saving the distance and angle registers to register files and
// loading them back. One line per register that is not empty: number, comma, value in the
// plain number form, CR LF line ends.

#include <optional>
#include <string>

#include "cogo/commands.hpp"
#include "core/plain_number.hpp"
#include "core/precision.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"
#include "platform/atomic_file.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// DDF and RDF work on the distance register, DAF and RAF on the angle register.
enum class Register { Distances, Angles };

void writeRegisterFile(Session& s, Register which) {
  const bool distance = which == Register::Distances;
  const std::string name = s.readNameItem("FILE NAME");
  AtomicFile file(name);
  std::string line;
  for (int r = 1; r <= kHighestRegister; ++r) {
    const double value = distance ? double{s.registers.distance(r)} : s.registers.angle(r);
    if (value == 0) continue;
    line.clear();
    appendPlainNumber(line, r, Precision::Single);
    line += ',';
    appendPlainNumber(line, value, Precision::Double);
    line += "\r\n";
    file.write(line);
  }
  if (!file.commit()) reportFileNotFound(s, name);
}

void readRegisterFile(Session& s, Register which) {
  const bool distance = which == Register::Distances;
  const std::string name = s.readNameItem("FILE NAME");
  NumberFileReader file(name);
  if (!file.opened()) return reportFileNotFound(s, name);
  while (!file.atEnd()) {
    // A pair is stored only when both numbers are there and the register exists.
    const std::optional<double> number = file.next();
    const std::optional<double> value = file.next();
    const std::optional<int> r =
        number ? fileWholeNumber<Real>(*number, 0, kHighestRegister) : std::nullopt;
    if (!r || !value) return reportFileNotFound(s, name);
    if (distance) {
      const std::optional<Real> feet = fileValueAs<Real>(*value);
      if (!feet) return reportFileNotFound(s, name);
      s.registers.setDistance(*r, *feet);
    } else {
      s.registers.setAngle(*r, *value);
    }
  }
}

}  // namespace

void handleDdf(Session& s) { writeRegisterFile(s, Register::Distances); }
void handleDaf(Session& s) { writeRegisterFile(s, Register::Angles); }
void handleRdf(Session& s) { readRegisterFile(s, Register::Distances); }
void handleRaf(Session& s) { readRegisterFile(s, Register::Angles); }

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
