// The readers of coordinate and register files, fed arbitrary file contents.
//
// The input is the file. The traverse work-file reader reads it (finite values, an end, and
// values that file again as they were filed). Then the number reader itself: every field is
// compared with an independent reading of the file-number rules (blanks around, a sign, no digit
// needed before the point, an exponent by E or D), and reading the whole file must end. Then a
// session reads the file with RCF, RDF and RAF, lists the points and registers, writes them out
// with DCF, DDF and DAF and reads those files back, imports the file as a point file with IMP,
// exports the points with EXP and imports them again, and draws them with DXF; after every
// command every point and register must hold a finite number.

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/fuzz_support.hpp"
#include "platform/number_file_reader.hpp"
#include "traverse/work_files.hpp"

using namespace korvelin;

namespace {

constexpr const char* kFileName = "IN.DAT";

// A number of a coordinate or register file, by the rules: the whole field (blanks around it
// dropped) is one number; nullopt for anything else or for a value beyond double precision.
std::optional<double> referenceFileNumber(std::string_view field) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!field.empty() && blank(field.front()))
    field.remove_prefix(1);
  while (!field.empty() && blank(field.back()))
    field.remove_suffix(1);
  std::string text;
  std::size_t i = 0;
  const auto digit = [&](std::size_t j) {
    return j < field.size() && field[j] >= '0' && field[j] <= '9';
  };
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) text += field[i++];
  std::size_t digits = 0;
  for (; digit(i); ++i, ++digits)
    text += field[i];
  if (i < field.size() && field[i] == '.') {
    text += field[i++];
    for (; digit(i); ++i, ++digits)
      text += field[i];
  }
  if (digits == 0) return std::nullopt;
  if (i < field.size() && std::string_view("EeDd").find(field[i]) != std::string_view::npos) {
    text += 'e';
    ++i;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) text += field[i++];
    std::size_t exponentDigits = 0;
    for (; digit(i); ++i, ++exponentDigits)
      text += field[i];
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != field.size()) return std::nullopt;
  // A value too large for double precision is no number the file could mean; one too small
  // reads as 0 of its sign, as in a data entry, and one below the normal range keeps what it
  // can.
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

void checkNumberReader(std::string_view bytes) {
  // Fields as the reader cuts them: at commas and line ends.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= bytes.size(); ++i) {
    if (i < bytes.size() && bytes[i] != ',' && bytes[i] != '\n' && bytes[i] != '\r') continue;
    const std::string_view field = bytes.substr(start, i - start);
    start = i + 1;
    const auto got = parseFileNumber(field);
    const auto want = referenceFileNumber(field);
    if (got.has_value() != want.has_value() || (got && *got != *want)) {
      fuzz::finding("file field \"" + std::string(field) + "\" read differently");
    }
  }
  fuzz::writeFile(kFileName, bytes);
  NumberFileReader reader(kFileName);
  if (!reader.opened()) fuzz::finding("the number reader could not open its file");
  std::size_t reads = 0;
  while (!reader.atEnd()) {
    const auto v = reader.next();
    if (!v) break;
    if (!std::isfinite(*v)) fuzz::finding("the number reader gave a value that is not finite");
    if (++reads > bytes.size()) fuzz::finding("the number reader does not come to an end");
  }
}

// The traverse work files: every value read is finite, reading ends, and a value filed again
// reads back as it was filed the first time.
void checkWorkFileReader(std::string_view bytes) {
  fuzz::writeFile("TRAV.TDA", bytes);
  auto reader = WorkFileReader::open("TRAV.TDA");
  if (!reader) fuzz::finding("the work-file reader could not open its file");
  std::size_t reads = 0;
  for (auto v = reader->next(); v; v = reader->next()) {
    if (!std::isfinite(*v)) fuzz::finding("the work-file reader gave a value that is not finite");
    if (++reads > bytes.size()) fuzz::finding("the work-file reader does not come to an end");
    const Real filed = asFiled(*v);
    const Real values[] = {*v};
    std::string line = workFileLine(values);
    if (line.size() < 3 || line.substr(line.size() - 2) != "\r\n") {
      fuzz::finding("a work-file line does not end with CR LF");
    }
    line.resize(line.size() - 2);
    const auto back = parseWorkFileValue(line);
    if (!back || *back != filed || asFiled(filed) != filed) {
      fuzz::finding("a work-file value does not read back as filed: " + line);
    }
  }
}

void readThroughSession(std::string_view bytes) {
  std::vector<std::string> lines = {"RCF", kFileName, "RDF", kFileName,
                                    "RAF", kFileName, "DSC", ""};
  // DSC waits for a key after every 23 points it lists.
  for (int i = 0; i < 60; ++i)
    lines.emplace_back("");
  for (const char* line :
       {"DSA", "",        "DSD",     "",        "DCF", "OUT.CRD", "DDF",     "OUT.DRG",
        "DAF", "OUT.ARG", "CLR",     "0,1200",  "RCF", "OUT.CRD", "RDF",     "OUT.DRG",
        "RAF", "OUT.ARG", "IMP",     kFileName, "",    "IMP",     kFileName, "PEN",
        "EXP", "OUT.CSV", "",        "",        "CLR", "0,1200",  "IMP",     "OUT.CSV",
        "",    "DXF",     "OUT.DXF", "STOP"})
    lines.emplace_back(line);

  fuzz::writeFile(kFileName, bytes);
  fuzz::runCheckedSession(lines);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::enterScratchFolder("files");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::emptyScratchFolder();
  checkNumberReader(bytes);
  checkWorkFileReader(bytes);
  readThroughSession(bytes);
  return 0;
}
