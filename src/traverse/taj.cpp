// TAJ: a traverse given by angles (deflections or angles to the right) or by directions
// (azimuths or quadrant bearings). The angle forms check the angular closure, spread the
// misclosure over the angles if the surveyor agrees and keep the raw and the adjusted angles
// in the work files; every form then hands the courses to the closure and position adjustment.

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/precision.hpp"
#include "core/template.hpp"
#include "platform/atomic_file.hpp"
#include "traverse/angular_error.hpp"
#include "traverse/closure.hpp"
#include "traverse/commands.hpp"
#include "traverse/traverse.hpp"
#include "traverse/work_files.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

struct TraverseForm {
  // 0 deflection angles, 1 angles to the right (every value up to 1 selects the angle forms,
  // each angle turning by type × 180 degrees besides itself), 3 quadrant bearings, any other
  // value azimuths.
  double type = 0;
  Real method = 0;  // passed on to the adjustment

  bool byAngles() const { return type <= 1; }
  bool byBearings() const { return type == 3; }
};

std::vector<Real> entryValues(const DataEntry& e) {
  std::vector<Real> values;
  for (int i = 1; i <= e.count(); ++i)
    values.push_back(e.value(i));
  return values;
}

// A point number of an angle-form entry as TRAV.TDA will give it back: the value as filed,
// rounded. Checking this number is checking the one the courses will use.
int filedPoint(const DataEntry& e, int i) {
  const auto p = roundedWhole(asFiled(e.value(i)), 0, e.highestPoint());
  if (!p) throw InvalidData{};
  return *p;
}

std::optional<int> pointOf(std::optional<Real> v, int highestPoint) {
  if (!v) return std::nullopt;
  return roundedWhole(*v, 0, highestPoint);
}

// Stores each course's latitude and departure in its end point and adjusts the traverse.
void closeCourses(Session& s, const Traverse& t, const std::vector<Azimuth>& azimuths,
                  Real method) {
  for (size_t i = 0; i < t.courses.size(); ++i) {
    const double d = t.courses[i].length;
    s.points.set(t.courses[i].endPoint, Point{d * azimuths[i].cos(), d * azimuths[i].sin()});
  }
  closeTraverse(s, t, method, ClosureEntrance::ReportAndAsk);
}

// The angle forms: the traverse as entered goes to TRAV1.TDA line by line.
class AngleTraverse {
 public:
  AngleTraverse(Session& s, TraverseForm form)
      : s_(s), form_(form), raw_(std::filesystem::path(kRawTraverseFile)) {}

  void run() {
    if (!raw_.ok()) return s_.fileNotFound(kRawTraverseFile);
    if (!readReference(true) || !readReference(false) || !readAngles()) return;
    if (!raw_.commit()) return s_.fileNotFound(kRawTraverseFile);

    const int n = static_cast<int>(entered_.courses.size());
    sum_ = WithinHalfTurn(Angle{sum_}).rad;
    reportAngularError(n);
    const bool adjustAngles = s_.askKeyboard("ADJUST? (Y/N)") == "Y";
    const double misclosure = adjustAngles ? sum_ : 0;
    if (!fileAdjustedAngles(n, misclosure)) return;
    if (adjustAngles) {
      s_.console.printLine("ANGLES ADJUSTED & FILED IN FILE " + std::string(kAdjustedTraverseFile));
      if (s_.askKeyboard("O.K. TO GO ON? (Y/N)") == "N") return;
    }
    Traverse t;
    std::vector<Azimuth> azimuths;
    if (!readAdjustedTraverse(n, t, azimuths)) return s_.fileNotFound(kAdjustedTraverseFile);
    closeCourses(s_, t, azimuths, form_.method);
  }

 private:
  bool failed(std::string_view name) {
    s_.fileNotFound(name);
    return false;
  }

  // Files an accepted entry, noting a failed write.
  void file(const DataEntry& e) {
    raw_.write(workFileLine(entryValues(e)));
    writeFailed_ = !raw_.ok();
  }

  // The quit answer: TRAV1.TDA keeps the lines written so far.
  void quit() {
    if (!raw_.commit()) s_.fileNotFound(kRawTraverseFile);
  }

  // The start entry (start point and start azimuth) or the closing entry (closing point and
  // closing azimuth). False when the command ends.
  bool readReference(bool start) {
    const bool taken = readFollowingEntry(s_, [&](const DataEntry& e) {
      e.expectCount(4);
      const int p = filedPoint(e, 1);
      s_.input(p);
      file(e);
      (start ? entered_.start : entered_.closing) = p;
      const double a = DMSToAngle(e.dms(2)).rad;
      sum_ += start ? a : -a;
    });
    if (!taken) quit();
    if (writeFailed_) s_.fileNotFound(kRawTraverseFile);
    return taken && !writeFailed_;
  }

  // The angle entries, one per course, while they end with "/". False when the command ends.
  bool readAngles() {
    for (;;) {
      if (static_cast<int>(entered_.courses.size()) == kMostCourses) {
        s_.fail("LIMIT EXCEEDED");
        return true;
      }
      bool more = false;
      const bool taken = readFollowingEntry(s_, [&](const DataEntry& e) {
        e.expectCount(5);
        const int p = filedPoint(e, 1);
        if (!entered_.acceptsEndPoint(p)) throw InvalidData{};
        file(e);
        entered_.courses.push_back(Course{p, e.value(5)});
        sum_ = form_.type * kPi + sum_ + DMSToAngle(e.dms(2)).rad;
        if (sum_ > kTwoPi) {
          sum_ -= kTwoPi;
        } else if (sum_ < -kTwoPi) {
          sum_ += kTwoPi;
        }
        more = s_.loop.repeatRequest == kRepeatRequested;
      });
      if (!taken) quit();
      if (writeFailed_) s_.fileNotFound(kRawTraverseFile);
      if (!taken || writeFailed_) return false;
      if (!more) return true;
    }
  }

  void reportAngularError(int n) {
    static const Template kError("ANGULAR ERROR=#### ### ###");
    static const Template kCount("TOTAL NUMBER OF ANGLES=####");
    static const Template kCorrection("CORRECTION PER ANGLE=#####.## SECONDS");
    const AngularErrorFields f = angularErrorFields(Angle{sum_});
    s_.console.printLine(kError({f.deg, f.min, f.sec}));
    s_.console.printLine(kCount({n}));
    s_.console.printLine(kCorrection({(-sum_ / n) * kDegreesPerRadian * 3600}));
  }

  // Writes TRAV.TDA from TRAV1.TDA with each angle less its share of `misclosure`. False when
  // a work file failed (reported).
  bool fileAdjustedAngles(int n, double misclosure) {
    auto in = WorkFileReader::open(kRawTraverseFile);
    if (!in) return failed(kRawTraverseFile);
    AtomicFile out(std::filesystem::path{kAdjustedTraverseFile});
    if (!out.ok()) return failed(kAdjustedTraverseFile);
    std::array<Real, 8> reference{};
    if (!readValues(*in, reference)) return failed(kRawTraverseFile);
    out.append(workFileLine(
        std::array<Real, 5>{reference[0], reference[1], reference[2], reference[3], reference[4]}));
    const Angle share{misclosure / n};
    for (int i = 0; i < n; ++i) {
      std::array<Real, 5> v{};
      if (!readValues(*in, v)) return failed(kRawTraverseFile);
      const Dms adjusted = AngleToDMS(DMSToAngle(Dms{v[1], v[2], v[3]}) - share);
      out.append(
          workFileLine(std::array<Real, 5>{v[0], adjusted.deg, adjusted.min, adjusted.sec, v[4]}));
    }
    if (!out.commit()) return failed(kAdjustedTraverseFile);
    return true;
  }

  template <size_t N>
  static bool readValues(WorkFileReader& in, std::array<Real, N>& values) {
    for (Real& v : values) {
      const auto value = in.next();
      if (!value) return false;
      v = *value;
    }
    return true;
  }

  // Reads the traverse back from TRAV.TDA and turns its angles into course azimuths. False
  // when the file is missing or does not hold a usable traverse of n courses.
  bool readAdjustedTraverse(int n, Traverse& t, std::vector<Azimuth>& azimuths) const {
    auto in = WorkFileReader::open(kAdjustedTraverseFile);
    if (!in) return false;
    std::array<Real, 3> dms{};
    const int highest = s_.points.highest();
    const auto start = pointOf(in->next(), highest);
    if (!start || !readValues(*in, dms)) return false;
    const auto closing = pointOf(in->next(), highest);
    if (!closing || s_.points.isEmpty(*start) || s_.points.isEmpty(*closing)) return false;
    t.start = *start;
    t.closing = *closing;
    Azimuth az{DMSToAngle(Dms{dms[0], dms[1], dms[2]}).rad};
    for (int i = 0; i < n; ++i) {
      const auto p = pointOf(in->next(), highest);
      const auto length = readValues(*in, dms) ? in->next() : std::nullopt;
      if (!p || !length || !t.acceptsEndPoint(*p)) return false;
      az = az - Angle{form_.type * kPi} + DMSToAngle(Dms{dms[0], dms[1], dms[2]});
      t.courses.push_back(Course{*p, *length});
      azimuths.push_back(az);
    }
    return true;
  }

  Session& s_;
  TraverseForm form_;
  AtomicFile raw_;
  Traverse entered_;
  double sum_ = 0;  // the angular sum, radians; ends as the angular misclosure
  bool writeFailed_ = false;
};

// The direction forms: each course given by its azimuth or quadrant bearing; no work file.
void runDirectionForms(Session& s, TraverseForm form) {
  Traverse t;
  const bool ends = readFollowingEntry(s, [&](const DataEntry& e) {
    e.expectCount(2);
    t.start = e.point(1);
    t.closing = e.point(2);
    s.input(t.start);
    s.input(t.closing);
  });
  if (!ends) return;
  std::vector<Azimuth> azimuths;
  for (;;) {
    if (static_cast<int>(t.courses.size()) == kMostCourses) {
      s.fail("LIMIT EXCEEDED");
      break;
    }
    bool more = false;
    const bool taken = readFollowingEntry(s, [&](const DataEntry& e) {
      const int values = form.byBearings() ? 6 : 5;
      e.expectCount(values);
      const int p = e.point(1);
      if (!t.acceptsEndPoint(p)) throw InvalidData{};
      Azimuth az{};
      if (form.byBearings()) {
        // Quadrant codes other than 2 to 4 keep the angle as it stands.
        const double q = std::round(e.value(2));
        az = BearingToAzimuth(q >= 2 && q <= 4 ? static_cast<int>(q) : 1, e.dms(3));
      } else {
        az = Azimuth{DMSToAngle(e.dms(2)).rad};
      }
      t.courses.push_back(Course{p, e.value(values)});
      azimuths.push_back(az);
      more = s.loop.repeatRequest == kRepeatRequested;
    });
    if (!taken) return;
    if (!more) break;
  }
  closeCourses(s, t, azimuths, form.method);
}

}  // namespace

void handleTaj(Session& s) {
  std::optional<TraverseForm> form;
  withDataEntry(s, FormatHelp::SeeDocumentation, [&](const DataEntry& e) {
    e.expectCount(2);
    form = TraverseForm{std::round(static_cast<double>(e.value(1))), e.value(2)};
  });
  if (!form) return;
  if (form->byAngles()) {
    AngleTraverse(s, *form).run();
  } else {
    runDirectionForms(s, *form);
  }
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
