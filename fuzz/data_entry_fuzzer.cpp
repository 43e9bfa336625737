// The data-entry parser fed arbitrary lines, with the registers holding arbitrary values.
//
// Input: the first 40 bytes are five doubles that fill the registers (register r takes
// value r mod 5; the distance register takes it in the kept precision, or 0 beyond its
// range); the rest is the keyboard text. Every entry the parser reads is compared with an
// independent parser written from the data-entry rules: the count, every value (bit for
// bit) and each taken as a point number, whether all are finite, the first field, the repeat
// request, and the lines it refused.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "common/fuzz_support.hpp"
#include "core/errors.hpp"
#include "loop/data_entry.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"

using namespace korvelin;

namespace {

constexpr std::size_t kRegisterBytes = 5 * sizeof(double);

struct Registry {
  double angle[kHighestRegister + 1];
  Real distance[kHighestRegister + 1];
};

struct Expected {
  std::vector<Real> values;  // values[0] unused
  std::string firstField;
  int repeatRequest = 1;
  int refusals = 0;  // lines refused with "DATA EXCEEDS LIMIT" or "INVALID DATA"
  bool endOfInput = false;
};

// Rounds halves away from zero, as register numbers are rounded.
int roundedRegister(Real n) { return static_cast<int>(std::round(n)); }

// One entry read by the rules, from lines[next] on.
Expected referenceEntry(const std::vector<std::string>& lines, std::size_t& next,
                        const Registry& reg) {
  Expected x;
  x.values.assign(1, Real{0});
  for (;;) {
    const std::size_t lineStart = x.values.size();
    const int savedRepeat = x.repeatRequest;
    const std::string savedFirst = x.firstField;
    if (next == lines.size()) {
      x.endOfInput = true;
      return x;
    }
    std::string line = lines[next++];
    if (line.empty()) return x;
    bool continued = false;
    std::string scanned;
    if (line.back() == '/') {
      x.repeatRequest = 2;
      if (line.size() >= 2 && line[line.size() - 2] == ',') {
        scanned = line.substr(0, line.size() - 1);
      } else {
        scanned = line.substr(0, line.size() - 1) + ",";
      }
    } else if (line.back() == ',') {
      continued = true;
      scanned = line;
    } else {
      scanned = line + ",";
    }
    // Every field of `scanned` is closed by a comma.
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t comma = scanned.find(','); comma != std::string::npos;
         comma = scanned.find(',', from)) {
      fields.push_back(scanned.substr(from, comma - from));
      from = comma + 1;
    }
    bool refused = false;
    for (std::size_t f = 0; f < fields.size() && !refused; ++f) {
      const std::string& raw = fields[f];
      if (f == 0) x.firstField = raw;
      std::string text = raw;
      if (!text.empty() && text[0] == 'C') text[0] = '-';
      Real sign = 1;
      std::size_t markers = 0;
      if (!text.empty() && text[0] == '-') {
        sign = -1;
        markers = 1;
      } else if (!text.empty() && text[0] == '+') {
        markers = 1;
      }
      const bool angle = text.find('A') != std::string::npos;
      const bool distance = text.find('D') != std::string::npos;
      markers += (angle ? 1 : 0) + (distance ? 1 : 0);
      // The limit counts three values for every field holding "A", also one that holds "D"
      // as well and so reads a single distance.
      const std::size_t limitSlots = angle ? 3 : 1;
      if (x.values.size() - 1 + limitSlots > kMostEntryValues) {
        refused = true;
        break;
      }
      if (!angle && !distance) {
        x.values.push_back(fuzz::referenceNumber(text));
        continue;
      }
      const Real n = fuzz::referenceNumber(markers < text.size() ? text.substr(markers) : "");
      if (n > kHighestRegister || n < 0) {
        refused = true;
        break;
      }
      const int r = roundedRegister(n);
      if (distance) {
        x.values.push_back(sign * reg.distance[r]);
      } else {
        x.values.push_back(sign * static_cast<Real>(reg.angle[r]));
        x.values.push_back(0);
        x.values.push_back(0);
      }
    }
    if (refused) {
      ++x.refusals;
      x.values.resize(lineStart);
      x.repeatRequest = savedRepeat;
      x.firstField = savedFirst;
      continue;
    }
    if (!continued) return x;
  }
}

// How many refusal messages the console has shown so far.
int refusalsShown(const std::string& screen) {
  int n = 0;
  for (const char* word : {"DATA EXCEEDS LIMIT", "INVALID DATA"}) {
    for (std::size_t at = screen.find(word); at != std::string::npos;
         at = screen.find(word, at + 1))
      ++n;
  }
  return n;
}

std::string screenSoFar(const Console& console, const std::ostringstream& out) {
  std::string text = out.str();
  for (int r = 1; r <= Screen::kRows; ++r)
    text += console.screen().rowText(r) + "\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kRegisterBytes) return -1;
  double header[5];
  std::memcpy(header, data, sizeof header);
  Registry reg{};
  for (int r = 0; r <= kHighestRegister; ++r) {
    const double v = header[r % 5];
    reg.angle[r] = std::isfinite(v) ? v : 0;
    reg.distance[r] = std::fabs(reg.angle[r]) <= std::numeric_limits<Real>::max()
                          ? static_cast<Real>(reg.angle[r])
                          : 0;
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + kRegisterBytes,
                              size - kRegisterBytes);
  // Refusal messages are counted on the screen; a typed line holding one would confuse that.
  if (text.find("INVALID DATA") != std::string_view::npos ||
      text.find("DATA EXCEEDS LIMIT") != std::string_view::npos) {
    return -1;
  }
  const std::vector<std::string> lines = fuzz::splitLines(text);

  fuzz::ScriptKeyboard keyboard(lines);
  std::ostringstream out;
  Console console(keyboard, out, Console::Mode::Plain);
  Session s(console);
  for (int r = 0; r <= kHighestRegister; ++r) {
    s.registers.setAngle(r, reg.angle[r]);
    s.registers.setDistance(r, reg.distance[r]);
  }

  std::size_t next = 0;
  int refusals = 0;
  for (;;) {
    const Expected x = referenceEntry(lines, next, reg);
    try {
      readDataEntry(s);
    } catch (const ProgramExit&) {
      if (!x.endOfInput) fuzz::finding("the parser ended the input before the reference did");
      refusals += x.refusals;
      break;
    }
    if (x.endOfInput) fuzz::finding("the parser returned an entry where the input had ended");
    const DataEntry& e = s.entry;
    const int count = static_cast<int>(x.values.size()) - 1;
    if (e.count() != count) {
      fuzz::finding("count " + std::to_string(e.count()) + ", expected " + std::to_string(count) +
                    " (entry ending at line " + std::to_string(next) + ")");
    }
    for (int i = 1; i <= count; ++i) {
      const Real got = e.value(i);
      const Real want = x.values[i];
      if (std::memcmp(&got, &want, sizeof got) != 0) {
        fuzz::finding("value " + std::to_string(i) + " is " + std::to_string(got) + ", expected " +
                      std::to_string(want) + " (entry ending at line " + std::to_string(next) +
                      ")");
      }
    }
    // Each value taken as a point number: the nearest whole number, halves away from zero,
    // when that is in the store; and the entry's check that every value is finite.
    bool finite = true;
    for (int i = 1; i <= count; ++i) {
      finite = finite && std::isfinite(x.values[i]);
      const double r = std::round(static_cast<double>(x.values[i]));
      const bool inStore = r >= 0 && r <= e.highestPoint();
      try {
        const int got = e.point(i);
        if (!inStore || got != static_cast<int>(r)) fuzz::finding("point number differs");
      } catch (const InvalidData&) {
        if (inStore) fuzz::finding("point number refused");
      }
    }
    try {
      e.expectFinite();
      if (!finite) fuzz::finding("a value that is not finite was let through");
    } catch (const InvalidData&) {
      if (finite) fuzz::finding("finite values refused");
    }
    if (e.firstField() != x.firstField) fuzz::finding("first field differs");
    if (s.loop.repeatRequest != x.repeatRequest) fuzz::finding("repeat request differs");
    refusals += x.refusals;
  }
  if (refusalsShown(screenSoFar(console, out)) != refusals) {
    fuzz::finding("the refused lines and the refusal messages differ in number");
  }
  return 0;
}
