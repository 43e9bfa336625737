// DCF and RCF: saving the used points to a coordinate file and merging such a file back.
// One line per point: number, north, east in the plain number form, CR LF line ends.

#include <optional>
#include <string>

#include "core/plain_number.hpp"
#include "core/precision.hpp"
#include "loop/input_commands.hpp"
#include "loop/session.hpp"
#include "platform/atomic_file.hpp"
#include "platform/number_file_reader.hpp"
#include "points/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

void handleDcf(Session& s) {
  const std::string name = s.readNameItem("FILE NAME");
  AtomicFile file(name);
  std::string line;
  s.points.forEachUsed([&](int p) {
    const Point point = s.points.get(p);
    line.clear();
    appendPlainNumber(line, p, Precision::Single);
    line += ',';
    appendPlainNumber(line, point.north, Precision::Double);
    line += ',';
    appendPlainNumber(line, point.east, Precision::Double);
    line += "\r\n";
    file.write(line);
  });
  if (!file.commit()) reportFileNotFound(s, name);
}

void handleRcf(Session& s) {
  const std::string name = s.readNameItem("FILE NAME");
  NumberFileReader file(name);
  if (!file.opened()) return reportFileNotFound(s, name);
  while (!file.atEnd()) {
    // A group is stored only when all three numbers are there and the point exists.
    const std::optional<double> number = file.next();
    const std::optional<double> north = file.next();
    const std::optional<double> east = file.next();
    const std::optional<int> p =
        number ? fileWholeNumber<Real>(*number, 0, s.points.highest()) : std::nullopt;
    if (!p || !north || !east || !keptCanHold<Real>(*north) || !keptCanHold<Real>(*east)) {
      return reportFileNotFound(s, name);
    }
    s.points.set(*p, Point{*north, *east});
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
