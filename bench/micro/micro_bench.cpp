// The hot pieces of a batch run, each in isolation: template rendering, data-entry parsing
// and the plain number form. Values come from a fixed table in the ranges of the benchmark
// job, so that a change to one piece can be judged without the rest of the program.

#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "core/data_entry_parser.hpp"
#include "core/fixed_row.hpp"
#include "core/plain_number.hpp"
#include "core/template.hpp"
#include "loop/data_entry.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"

namespace korvelin {
namespace {

constexpr std::array<double, 8> kDistances = {1234.5678, 0.25,   87.0625, 5999.999,
                                              412.3335,  7000.1, 3.0005,  2500.0};

// One DAB course row per iteration, appended to a reused line.
void BM_RenderCourse(benchmark::State& state) {
  const Template course("####   #### #######.###     #### ### ###       ! ### ### ### !");
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    const double d = kDistances[k++ % kDistances.size()];
    const std::array<Arg, 11> args = {Arg(static_cast<int>(k % 1000)),
                                      Arg(1182),
                                      Arg(static_cast<float>(d)),
                                      Arg(271.0),
                                      Arg(14.0),
                                      Arg(59.0f),
                                      Arg("S"),
                                      Arg(88.0),
                                      Arg(45.0),
                                      Arg(1.0f),
                                      Arg("W")};
    out.clear();
    course.render(args, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderCourse);

// The same row laid out by the compiler, as DAB writes it.
void BM_FixedCourseRow(benchmark::State& state) {
  using CourseRow = FixedRow<"####   #### #######.###     #### ### ###       ! ### ### ### !">;
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    const auto d = static_cast<float>(kDistances[k++ % kDistances.size()]);
    out.clear();
    CourseRow::render(out, static_cast<int>(k % 1000), 1182, d, 271.0f, 14.0f, 59.0f, "S", 88.0f,
                      45.0f, 1.0f, "W");
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FixedCourseRow);

// One LZB point row per iteration.
void BM_RenderPoint(benchmark::State& state) {
  const Template point("PT ### ########.### ! ########.### !");
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    const double n = 1000 + kDistances[k % kDistances.size()];
    const double e = 8000 - kDistances[(k + 3) % kDistances.size()];
    ++k;
    const std::array<Arg, 5> args = {Arg(1100), Arg(n), Arg("N"), Arg(e), Arg("E")};
    out.clear();
    point.render(args, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_RenderPoint);

// One field of a data line per iteration: point numbers, coordinates, a C-signed value.
void BM_ReadNumber(benchmark::State& state) {
  constexpr std::array<std::string_view, 8> kFields = {"17",     "1000", "5432.123", "C12.5",
                                                       "8999.5", " 42 ", "0.125",    "359"};
  std::size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(readNumber(kFields[k++ % kFields.size()]));
}
BENCHMARK(BM_ReadNumber);

// The same line typed again and again, without a prompt of its own.
class RepeatingKeyboard final : public Keyboard {
 public:
  explicit RepeatingKeyboard(std::string line) : line_(std::move(line)) {}
  std::optional<std::string> readLine(std::string_view) override { return line_; }
  std::optional<char> readKey() override { return '\r'; }
  bool echoes() const override { return false; }

 private:
  std::string line_;
};

// One DAB data line of ten courses per iteration, read as the command does: the line, its
// echo on a plain console whose output is dropped, and its twenty values.
void BM_DataEntryLine(benchmark::State& state) {
  RepeatingKeyboard keyboard(
      "17,933,412,1000,5,88,1200,64,390,391,2,777,845,13,640,1101,9,"
      "300,1000,1");
  std::ostringstream sink;
  Console console(keyboard, sink, Console::Mode::Plain);
  Session s(console);
  for (auto _ : state) {
    readDataEntry(s);
    benchmark::DoNotOptimize(s.entry.value(1));
    if (sink.tellp() > (1 << 20)) sink.str({});
  }
  state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_DataEntryLine);

// The plain number form in both precisions.
void BM_PlainNumber(benchmark::State& state) {
  const Precision precision = state.range(0) == 0 ? Precision::Single : Precision::Double;
  constexpr std::array<double, 6> kValues = {1234.5678, 0.1f, 87.0625, -5999.999, 1E-9, 3.0};
  std::string out;
  std::size_t k = 0;
  for (auto _ : state) {
    out.clear();
    appendPlainNumber(out, kValues[k++ % kValues.size()], precision);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainNumber)->Arg(0)->Arg(1)->ArgNames({"double"});

}  // namespace
}  // namespace korvelin
