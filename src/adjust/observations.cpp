#include "adjust/observations.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/point_store.hpp"
#include "core/precision.hpp"
#include "platform/line_reader.hpp"
#include "platform/number_file_reader.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// A line longer than this holds no record: reading stops there, so that a file without line
// ends cannot fill the memory.
constexpr std::size_t kLongestLine = 1000;
// The most lines a file may have: a network of the store's points needs far fewer, and reading
// stops there, so that an endless input (a pipe, a device) cannot fill the memory.
constexpr long kMostLines = 1 << 20;
// The longest record (weighted control) has six fields.
constexpr std::size_t kMostFields = 6;

// The ranges a value of a record must keep to, in the job's unit: beyond them a record is
// not understood, and every sum and square of the adjustment stays far from overflow.
constexpr double kLargestCoordinate = 1E9;
constexpr double kLongestDistance = 1E8;
constexpr double kLargestHeight = 1E6;
constexpr double kLargestSd = 1E6;

constexpr double kRadiansPerDegree = std::numbers::pi / 180;
constexpr double kRadiansPerSecond = kRadiansPerDegree / 3600;

constexpr const char* kNotUnderstood = "RECORD NOT UNDERSTOOD";
constexpr const char* kNotANumber = "NOT A NUMBER";
constexpr const char* kPointNumber = "POINT NUMBER";

struct Refused {
  const char* reason;
};

// The standard deviations of records given without one.
struct Defaults {
  double distanceConstant = 0.01;
  double distancePpm = 5;
  double angleSeconds = 5;
  double azimuthSeconds = 5;
  double directionSeconds = 5;
  double levelling = 0.005;
};

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == ','; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

double number(std::string_view field) {
  const auto v = parseFileNumber(field);
  if (!v) throw Refused{kNotANumber};
  return *v;
}

int pointNumber(std::string_view field, int highestPoint) {
  const auto p = fileWholeNumber<Real>(number(field), 0, highestPoint);
  if (!p) throw Refused{kPointNumber};
  return *p;
}

double within(double v, double lo, double hi) {
  if (!(v >= lo && v <= hi)) throw Refused{kNotUnderstood};
  return v;
}

double coordinate(std::string_view field) {
  return within(number(field), -kLargestCoordinate, kLargestCoordinate);
}

double standardDeviation(std::string_view field) {
  const double sd = number(field);
  if (!(sd > 0 && sd <= kLargestSd)) throw Refused{kNotUnderstood};
  return sd;
}

// Digits, then (with `places`) a point and more digits; moves `at` past them. False when no
// digit stands there. Their value is read by the file-number reader.
bool digits(std::string_view text, std::size_t& at, double& value, bool places) {
  const std::size_t first = at;
  for (; at < text.size() && isDigit(text[at]) && at - first < 9; ++at) {
  }
  if (at == first) return false;
  if (places && at < text.size() && text[at] == '.') {
    std::size_t count = 0;
    for (++at; at < text.size() && isDigit(text[at]) && count < 12; ++at, ++count) {
    }
  }
  value = *parseFileNumber(text.substr(first, at - first));
  return true;
}

// Degrees, minutes and seconds written D-M-S (the seconds with decimals), in degrees.
double dmsDegrees(std::string_view text) {
  std::size_t at = 0;
  double d = 0;
  double m = 0;
  double s = 0;
  const bool shaped = digits(text, at, d, false) && at < text.size() && text[at++] == '-' &&
                      digits(text, at, m, false) && at < text.size() && text[at++] == '-' &&
                      digits(text, at, s, true) && at == text.size();
  if (!shaped) throw Refused{kNotANumber};
  if (m >= 60 || s >= 60) throw Refused{kNotUnderstood};
  return d + m / 60 + s / 3600;
}

// A clockwise angle or a reading: 0 up to 360 degrees.
double turnAngle(std::string_view field) {
  const double degrees = dmsDegrees(field);
  if (degrees >= 360) throw Refused{kNotUnderstood};
  return degrees * kRadiansPerDegree;
}

// An azimuth (D-M-S, a leading "-" counting back from north) or a quadrant bearing
// (N45-30-00E), as an azimuth 0 up to 2 pi.
double azimuth(std::string_view field) {
  if (field.size() >= 2 && (field.front() == 'N' || field.front() == 'S') &&
      (field.back() == 'E' || field.back() == 'W')) {
    const double angle = dmsDegrees(field.substr(1, field.size() - 2));
    if (angle > 90) throw Refused{kNotUnderstood};
    const bool north = field.front() == 'N';
    const bool east = field.back() == 'E';
    double degrees = 0;
    if (north)
      degrees = east ? angle : 360 - angle;
    else
      degrees = east ? 180 - angle : 180 + angle;
    return std::fmod(degrees, 360.0) * kRadiansPerDegree;
  }
  const bool negative = !field.empty() && field.front() == '-';
  double degrees = dmsDegrees(negative ? field.substr(1) : field);
  if (degrees >= 360) throw Refused{kNotUnderstood};
  if (negative && degrees > 0) degrees = 360 - degrees;
  return degrees * kRadiansPerDegree;
}

std::string upper(std::string_view text) {
  std::string u(text);
  for (char& c : u)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

class RecordReader {
 public:
  explicit RecordReader(int highestPoint)
      : highest_(highestPoint),
        controlled_(static_cast<std::size_t>(highestPoint) + 1, false),
        elevated_(static_cast<std::size_t>(highestPoint) + 1, false) {}

  // Takes one line (without its line end); false once the file is refused.
  bool feed(std::string_view line) {
    ++lineNumber_;
    if (lineNumber_ > kMostLines) return refuse(lineNumber_, "TOO MANY LINES");
    try {
      record(line);
    } catch (const Refused& r) {
      return refuse(lineNumber_, r.reason);
    }
    return true;
  }

  // The next line is longer than any record.
  void refuseLongLine() {
    ++lineNumber_;
    if (lineNumber_ > kMostLines) {
      refuse(lineNumber_, "TOO MANY LINES");
    } else {
      refuse(lineNumber_, kNotUnderstood);
    }
  }

  // The end of the file: a set of directions left open refuses the file at its start.
  void finish() {
    if (!reading_.refusal && openSet_) refuse(openSetLine_, kNotUnderstood);
    if (reading_.refusal) reading_.file = ObservationFile{};
  }

  ObservationReading take() {
    reading_.opened = true;
    return std::move(reading_);
  }

 private:
  bool refuse(long line, const char* reason) {
    if (!reading_.refusal) reading_.refusal = ObservationRefusal{line, reason};
    return false;
  }

  void record(std::string_view line) {
    const std::size_t comment = line.find('#');
    if (comment != std::string_view::npos) line = line.substr(0, comment);
    std::array<std::string_view, kMostFields> f;
    std::size_t n = 0;
    for (std::size_t at = 0; at < line.size();) {
      if (isSeparator(line[at])) {
        ++at;
        continue;
      }
      std::size_t end = at;
      while (end < line.size() && !isSeparator(line[end]))
        ++end;
      if (n == kMostFields) throw Refused{kNotUnderstood};
      f[n++] = line.substr(at, end - at);
      at = end;
    }
    if (n == 0) return;
    const std::string key = upper(f[0]);
    if (openSet_ && key != "DN" && key != "DE") throw Refused{kNotUnderstood};
    if (key == "C") return control(f, n);
    if (key == "E") return elevation(f, n);
    if (key == "D") return distance(f, n);
    if (key == "A") return angle(f, n);
    if (key == "B") return bearing(f, n);
    if (key == "L") return levelling(f, n);
    if (key == "DB") return openSet(f, n);
    if (key == "DN") return direction(f, n);
    if (key == "DE") return closeSet(n);
    if (key == ".SIGMA") return sigma(f, n);
    throw Refused{kNotUnderstood};
  }

  using Fields = std::array<std::string_view, kMostFields>;

  void expect(std::size_t n, std::size_t lo, std::size_t hi) const {
    if (n < lo || n > hi) throw Refused{kNotUnderstood};
  }

  // Two or three points of an observation; a point observed to itself is no observation.
  std::array<int, 3> points(const Fields& f, std::size_t count) const {
    std::array<int, 3> p{};
    for (std::size_t k = 0; k < count; ++k)
      p[k] = pointNumber(f[k + 1], highest_);
    if (p[0] == p[1] || (count == 3 && (p[0] == p[2] || p[1] == p[2])))
      throw Refused{kNotUnderstood};
    return p;
  }

  void add(ObservationKind kind, std::array<int, 3> p, double value, double sd) {
    Observation o;
    o.kind = kind;
    o.line = lineNumber_;
    o.points = p;
    o.value = value;
    o.sd = sd;
    if (kind == ObservationKind::Direction) o.set = static_cast<int>(file().sets.size()) - 1;
    file().observations.push_back(o);
  }

  ObservationFile& file() { return reading_.file; }

  // Control is given once for a point: a second record would hold it twice.
  static void once(std::vector<bool>& given, int p) {
    if (given[static_cast<std::size_t>(p)]) throw Refused{kNotUnderstood};
    given[static_cast<std::size_t>(p)] = true;
  }

  void control(const Fields& f, std::size_t n) {
    if (n != 2 && n != 4 && n != 6) throw Refused{kNotUnderstood};
    const int p = pointNumber(f[1], highest_);
    if (n == 2) {
      once(controlled_, p);
      file().fixedPoints.push_back(FixedPoint{p, std::nullopt});
      return;
    }
    const Point at{coordinate(f[2]), coordinate(f[3])};
    if (n == 4) {
      once(controlled_, p);
      file().fixedPoints.push_back(FixedPoint{p, at});
      return;
    }
    const double sdNorth = standardDeviation(f[4]);
    const double sdEast = standardDeviation(f[5]);
    once(controlled_, p);
    add(ObservationKind::ControlNorth, {p, 0, 0}, at.north, sdNorth);
    add(ObservationKind::ControlEast, {p, 0, 0}, at.east, sdEast);
  }

  void elevation(const Fields& f, std::size_t n) {
    expect(n, 3, 4);
    const int p = pointNumber(f[1], highest_);
    const double h = within(number(f[2]), -kLargestHeight, kLargestHeight);
    const std::optional<double> sd =
        n == 4 ? std::optional<double>(standardDeviation(f[3])) : std::nullopt;
    once(elevated_, p);
    if (sd) return add(ObservationKind::Elevation, {p, 0, 0}, h, *sd);
    file().fixedElevations.push_back(FixedElevation{p, h});
  }

  void distance(const Fields& f, std::size_t n) {
    expect(n, 4, 5);
    const auto p = points(f, 2);
    const double d = number(f[3]);
    if (!(d > 0 && d <= kLongestDistance)) throw Refused{kNotUnderstood};
    double sd = 0;
    if (n == 5) {
      sd = standardDeviation(f[4]);
    } else {
      const double proportional = defaults_.distancePpm * 1E-6 * d;
      sd = std::sqrt(defaults_.distanceConstant * defaults_.distanceConstant +
                     proportional * proportional);
    }
    add(ObservationKind::Distance, p, d, sd);
  }

  double seconds(const Fields& f, std::size_t n, std::size_t at, double fallback) const {
    return (n > at ? standardDeviation(f[at]) : fallback) * kRadiansPerSecond;
  }

  void angle(const Fields& f, std::size_t n) {
    expect(n, 5, 6);
    const auto p = points(f, 3);
    const double a = turnAngle(f[4]);
    add(ObservationKind::Angle, p, a, seconds(f, n, 5, defaults_.angleSeconds));
  }

  void bearing(const Fields& f, std::size_t n) {
    expect(n, 4, 5);
    const auto p = points(f, 2);
    const double a = azimuth(upper(f[3]));
    add(ObservationKind::Azimuth, p, a, seconds(f, n, 4, defaults_.azimuthSeconds));
  }

  void levelling(const Fields& f, std::size_t n) {
    expect(n, 4, 5);
    const auto p = points(f, 2);
    const double dh = within(number(f[3]), -kLargestHeight, kLargestHeight);
    add(ObservationKind::Levelling, p, dh, n == 5 ? standardDeviation(f[4]) : defaults_.levelling);
  }

  void openSet(const Fields& f, std::size_t n) {
    if (openSet_ || n != 2) throw Refused{kNotUnderstood};
    const int at = pointNumber(f[1], highest_);
    openSet_ = at;
    openSetLine_ = lineNumber_;
    file().sets.push_back(DirectionSet{at});
  }

  void direction(const Fields& f, std::size_t n) {
    expect(n, 3, 4);
    if (!openSet_) throw Refused{kNotUnderstood};
    const int to = pointNumber(f[1], highest_);
    if (to == *openSet_) throw Refused{kNotUnderstood};
    const double reading = turnAngle(f[2]);
    const double sd = seconds(f, n, 3, defaults_.directionSeconds);
    add(ObservationKind::Direction, {*openSet_, to, 0}, reading, sd);
    ++openSetSize_;
  }

  void closeSet(std::size_t n) {
    if (!openSet_ || n != 1 || openSetSize_ == 0) throw Refused{kNotUnderstood};
    openSet_.reset();
    openSetSize_ = 0;
  }

  void sigma(const Fields& f, std::size_t n) {
    if (n < 3) throw Refused{kNotUnderstood};
    const std::string kind = upper(f[1]);
    if (kind == "D") {
      expect(n, 4, 4);
      const double constant = standardDeviation(f[2]);
      const double ppm = within(number(f[3]), 0, kLargestSd);
      defaults_.distanceConstant = constant;
      defaults_.distancePpm = ppm;
      return;
    }
    expect(n, 3, 3);
    const double sd = standardDeviation(f[2]);
    if (kind == "A")
      defaults_.angleSeconds = sd;
    else if (kind == "B")
      defaults_.azimuthSeconds = sd;
    else if (kind == "DN")
      defaults_.directionSeconds = sd;
    else if (kind == "L")
      defaults_.levelling = sd;
    else
      throw Refused{kNotUnderstood};
  }

  ObservationReading reading_;
  int highest_;  // the store's highest point number
  long lineNumber_ = 0;
  Defaults defaults_;
  std::optional<int> openSet_;
  long openSetLine_ = 0;
  int openSetSize_ = 0;
  std::vector<bool> controlled_;
  std::vector<bool> elevated_;
};

}  // namespace

namespace {

// Every line of `lines` through the reader, a line longer than a record refused.
ObservationReading readObservationLines(LineReader& lines, int highestPoint) {
  RecordReader reader(highestPoint);
  for (;;) {
    const LineReader::Next next = lines.next();
    if (next == LineReader::Next::Failed) return ObservationReading{};
    if (next == LineReader::Next::TooLong) {
      reader.refuseLongLine();
      break;
    }
    if (next == LineReader::Next::End || !reader.feed(lines.line())) break;
  }
  reader.finish();
  return reader.take();
}

}  // namespace

ObservationReading readObservationText(std::string_view text, int highestPoint) {
  std::stringbuf in{std::string(text), std::ios::in};
  LineReader lines(in, kLongestLine);
  return readObservationLines(lines, highestPoint);
}

ObservationReading readObservationFile(const std::string& name, int highestPoint,
                                       const std::function<void()>& safePoint) {
  LineReader lines(name, kLongestLine);
  if (!lines.opened()) return ObservationReading{};
  // A file of a million long lines, or a pipe fed slowly, takes a while to read: a signal is
  // acted on after each piece read and each read it broke off.
  if (safePoint) lines.callAfterEachRead(safePoint);
  return readObservationLines(lines, highestPoint);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
