// FIT: the best-fit transformation of the job onto points known in another system (found
// monuments, control), with the residual of every common point, and its application to a
// range of the job's points as part of the same command.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/precision.hpp"
#include "core/template.hpp"
#include "loop/command_frame.hpp"
#include "points/best_fit.hpp"
#include "points/commands.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

struct PairNumbers {
  int job = 0;
  int known = 0;
};

// An angle as a sign and degrees, minutes and seconds to the hundredth, split after rounding
// so that the seconds never print as 60.00; an angle that rounds to 0 is positive.
struct SignedDms {
  const char* sign = "+";
  double deg = 0;
  double min = 0;
  double sec = 0;
};

SignedDms toHundredthsOfSecond(Angle a) {
  const std::int64_t hundredths = std::llround(std::fabs(a.degrees()) * 360000);
  const std::int64_t degrees = hundredths / 360000;
  const std::int64_t minutes = hundredths / 6000 % 60;
  return SignedDms{a.rad < 0 && hundredths > 0 ? "-" : "+", static_cast<double>(degrees),
                   static_cast<double>(minutes), static_cast<double>(hundredths % 6000) / 100};
}

void printParameters(Session& s, FitMode mode, const PlaneTransformation& t) {
  static const Template kScale("SCALE=###.#########");
  static const Template kRotation("ROTATION= ! ### ## ##.##");
  static const Template kAB("A=###.#########  B=###.#########");
  static const Template kCD("C=###.#########  D=###.#########");
  static const Template kShift("SHIFT N=#########.###  SHIFT E=#########.###");
  if (mode == FitMode::Affine) {
    s.console.printLine(kAB({t.a, t.b}));
    s.console.printLine(kCD({t.c, t.d}));
  } else {
    const SignedDms theta = toHundredthsOfSecond(t.rotation());
    s.console.printLine(kScale({t.scale()}));
    s.console.printLine(kRotation({theta.sign, theta.deg, theta.min, theta.sec}));
  }
  s.console.printLine(kShift({t.shiftNorth, t.shiftEast}));
}

void printFit(Session& s, FitMode mode, const Fit& fit, const std::vector<PairNumbers>& pairs) {
  static const Template kResidual("#### #### ####.### ####.### ####.###");
  static const Template kRms("RMS=####.###");
  s.console.printLine("FIT OF " + std::to_string(pairs.size()) + " COMMON POINTS");
  printParameters(s, mode, fit.transformation);
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const Delta r = fit.residuals[i];
    s.console.printLine(
        kResidual({pairs[i].job, pairs[i].known, r.north, r.east, std::hypot(r.north, r.east)}));
  }
  s.console.printLine(kRms({fit.rms}));
}

// Asks for the range of points to transform and moves its defined points. The quit answer or an
// empty entry moves nothing.
void applyToRange(Session& s, const PlaneTransformation& t) {
  s.console.printLine("APPLY TO PTS?");
  withDataEntry(s, FormatHelp::FitApplyRange, [&](const DataEntry& e) {
    if (e.count() == 0) return;
    if (e.count() > 2) throw InvalidData{};
    const int first = e.point(1);
    const int last = e.point(e.count());
    int moved = 0;
    s.points.forEachUsed(first, last, [&](int p) {
      s.points.move(p, t(s.points.get(p)));
      ++moved;
    });
    s.console.printLine(std::to_string(moved) + " POINTS TRANSFORMED");
  });
}

}  // namespace

void handleFit(Session& s) {
  withDataEntry(s, FormatHelp::FitPairs, [&](const DataEntry& e) {
    if (e.count() < 1 || e.count() % 2 == 0) throw InvalidData{};
    const auto mode = static_cast<FitMode>(e.whole(1, 1, 3));
    const int count = (e.count() - 1) / 2;
    if (count < fewestCommonPoints(mode)) throw InvalidData{};
    std::vector<PairNumbers> pairs;
    std::vector<CommonPoint> common;
    for (int k = 0; k < count; ++k) {
      const PairNumbers numbers{e.point(2 + 2 * k), e.point(3 + 2 * k)};
      pairs.push_back(numbers);
      common.push_back(CommonPoint{s.input(numbers.job), s.input(numbers.known)});
    }
    const std::optional<Fit> fit = fitTransformation(mode, common);
    if (!fit) throw InvalidData{};
    printFit(s, mode, *fit, pairs);
    // The command repeats after its fit entry; the range entry asks for no repeat of its own.
    const int repeat = s.loop.repeatRequest;
    applyToRange(s, fit->transformation);
    s.loop.repeatRequest = repeat;
  });
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
