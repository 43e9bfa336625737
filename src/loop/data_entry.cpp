#include "loop/data_entry.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/errors.hpp"
#include "core/point_store.hpp"
#include "core/single.hpp"
#include "loop/session.hpp"

namespace korvelin {

std::optional<int> roundedWhole(double v, int lo, int hi) {
  const double r = std::round(v);
  if (!(r >= lo && r <= hi)) return std::nullopt;
  return static_cast<int>(r);
}

int DataEntry::whole(int i, int lo, int hi) const {
  auto n = roundedWhole(values_[i], lo, hi);
  if (!n) throw InvalidData{};
  return *n;
}

int DataEntry::point(int i) const { return whole(i, 0, kHighestPoint); }

void DataEntry::expectCount(int n) const {
  if (count_ != n) throw InvalidData{};
}

void DataEntry::expectFinite() const {
  for (int i = 1; i <= count_; ++i) {
    if (!std::isfinite(values_[i])) throw InvalidData{};
  }
}

void DataEntry::expectMultipleOf(int k) const {
  if (count_ == 0 || count_ % k != 0) throw InvalidData{};
}

float readNumber(std::string_view text) {
  // Collects the characters that form the number, leaving out blanks; every digit counts,
  // however long the field.
  std::string buf;
  auto push = [&](char c) { buf.push_back(c); };
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < text.size() && text[i] == ' ')
      ++i;
  };
  auto digits = [&] {
    bool any = false;
    for (skipBlanks(); i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
         skipBlanks()) {
      push(text[i++]);
      any = true;
    }
    return any;
  };
  skipBlanks();
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) push(text[i++]);
  bool mantissa = digits();
  skipBlanks();
  if (i < text.size() && text[i] == '.') {
    push(text[i++]);
    mantissa = digits() || mantissa;
  }
  if (!mantissa) return 0;
  skipBlanks();
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    const size_t mark = buf.size();
    push('E');
    ++i;
    skipBlanks();
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) push(text[i++]);
    if (!digits()) buf.resize(mark);
  }
  return std::strtof(buf.c_str(), nullptr);
}

namespace {

enum class RegisterKind { None, Angle, Distance };

}  // namespace

void readDataEntry(Session& s) {
  DataEntry& e = s.entry;
  e.count_ = 0;
  s.loop.repeatRequest = 1;
  e.firstField_.clear();

  for (;;) {
    const int lineStartCount = e.count_;
    const int savedRepeat = s.loop.repeatRequest;
    std::string savedFirst = e.firstField_;
    std::string line = s.readDataLine();
    if (line.empty()) return;

    bool continued = false;
    size_t scanLength = line.size();
    switch (line.back()) {
      case '/':
        s.loop.repeatRequest = 2;
        if (line.size() >= 2 && line[line.size() - 2] == ',') {
          scanLength = line.size() - 1;
        } else {
          line.back() = ',';
        }
        break;
      case ',':
        continued = true;
        break;
      default:
        line.push_back(',');
        scanLength = line.size();
        break;
    }

    auto rejectLine = [&](std::string_view message) {
      s.fail(message);
      e.count_ = lineStartCount;
      s.loop.repeatRequest = savedRepeat;
      e.firstField_ = std::move(savedFirst);
    };

    bool rejected = false;
    for (size_t p = 0; p < scanLength && !rejected;) {
      const size_t comma = line.find(',', p);
      const size_t end = comma == std::string::npos ? scanLength : comma;
      std::string_view field(line.data() + p, end - p);
      if (p == 0) e.firstField_.assign(field);
      p = end + 1;

      std::string text(field);
      if (!text.empty() && text[0] == 'C') text[0] = '-';
      float sign = 1;
      size_t markers = 0;
      if (!text.empty() && text[0] == '-') {
        sign = -1;
        markers = 1;
      } else if (!text.empty() && text[0] == '+') {
        markers = 1;
      }
      RegisterKind kind = RegisterKind::None;
      int extraSlots = 0;
      if (text.find('A') != std::string::npos) {
        ++markers;
        kind = RegisterKind::Angle;
        extraSlots = 2;
      }
      if (text.find('D') != std::string::npos) {
        ++markers;
        kind = RegisterKind::Distance;
      }

      ++e.count_;
      if (e.count_ + extraSlots > kMostEntryValues) {
        rejectLine("DATA EXCEEDS LIMIT");
        rejected = true;
        break;
      }
      if (kind == RegisterKind::None) {
        e.values_[e.count_] = readNumber(text);
        continue;
      }
      const float n = readNumber(std::string_view(text).substr(std::min(markers, text.size())));
      const auto r = roundedWhole(n, 0, kHighestRegister);
      if (n > kHighestRegister || n < 0 || !r) {
        rejectLine("INVALID DATA");
        rejected = true;
        break;
      }
      if (kind == RegisterKind::Distance) {
        e.values_[e.count_] = sign * s.registers.distance(*r);
      } else {
        e.values_[e.count_] = sign * saturatedSingle(s.registers.angle(*r));
        e.values_[e.count_ + 1] = 0;
        e.values_[e.count_ + 2] = 0;
        e.count_ += 2;
      }
    }
    if (rejected) continue;
    if (!continued) return;
  }
}

}  // namespace korvelin
