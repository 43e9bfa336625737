// The screen model and the plain console's rows: the quick paths checked against a model kept
// cell by cell, and a batch report's buffer against a string stream.

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "platform/report_output.hpp"
#include "platform/screen.hpp"
#include "report_pipe.hpp"
#include "scratch_folder.hpp"

namespace korvelin {
namespace {

// The rows a screen hands on, each without its line end.
struct RowList final : Screen::RowSink, std::vector<std::string> {
  void takeRow(std::string_view line) override {
    EXPECT_EQ(line.back(), '\n');
    emplace_back(line.substr(0, line.size() - 1));
  }
};

TEST(Screen, WrapsScrollsAndHandsOnFinishedRows) {
  RowList rows;
  Screen screen(&rows);
  screen.put(std::string(80, 'x'), Attr::Default);
  screen.newLine();  // a full row and its line end take one row
  EXPECT_EQ(screen.row(), 2);
  screen.put(std::string(81, 'y'), Attr::Default);
  EXPECT_EQ(screen.row(), 3);
  EXPECT_EQ(screen.rowText(3), "y");
  for (int i = 0; i < 23; ++i)
    screen.newLine();
  EXPECT_EQ(rows.size(), 1u);  // one row scrolled off the top
  EXPECT_EQ(rows[0], std::string(80, 'x'));
  EXPECT_EQ(screen.rowText(1), std::string(80, 'y'));
  screen.moveTo(24, 50);
  screen.put("END  ", Attr::Default);
  screen.clear();
  ASSERT_EQ(rows.size(), 25u);  // rows 1 to 24 written, the blank row 25 left out
  EXPECT_EQ(rows[24], std::string(49, ' ') + "END");
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.rowText(1), "");
}

// The screen kept the plainest way: a character at a time, rows moved on every scroll.
class ModelScreen {
 public:
  ModelScreen() { blankAll(); }

  void put(std::string_view text, Attr attr) {
    for (const char c : text) {
      if (wrap_) newLine();
      cells_[row_ - 1][column_ - 1] = Cell{c, attr};
      if (column_ == Screen::kColumns) {
        wrap_ = true;
      } else {
        ++column_;
      }
    }
  }
  void newLine() {
    wrap_ = false;
    column_ = 1;
    if (row_ < Screen::kRows) {
      ++row_;
      return;
    }
    rows.push_back(text(1));
    std::rotate(cells_.begin(), cells_.begin() + 1, cells_.end());
    cells_.back().fill(Cell{});
  }
  void moveTo(int row, int column) {
    wrap_ = false;
    row_ = std::clamp(row, 1, Screen::kRows);
    column_ = std::clamp(column, 1, Screen::kColumns);
  }
  void clear() {
    finish();
    blankAll();
    moveTo(1, 1);
  }
  void finish() {
    const int last = lastTextRow();
    for (int r = 1; r <= last; ++r)
      rows.push_back(text(r));
  }

  std::string text(int row) const {
    std::string t;
    for (const Cell& c : cells_[row - 1])
      t += c.ch;
    t.erase(t.find_last_not_of(' ') + 1);
    return t;
  }
  Cell cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int lastUsedRow() const {
    const int last = lastTextRow();
    return column_ > 1 || wrap_ ? std::max(last, row_) : last;
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool wrapPending() const { return wrap_; }

  std::vector<std::string> rows;  // handed on

 private:
  int lastTextRow() const {
    int last = Screen::kRows;
    while (last > 0 && text(last).empty())
      --last;
    return last;
  }
  void blankAll() {
    for (auto& r : cells_)
      r.fill(Cell{});
  }

  std::array<std::array<Cell, Screen::kColumns>, Screen::kRows> cells_{};
  int row_ = 1;
  int column_ = 1;
  bool wrap_ = false;
};

void expectSameCells(const Screen& screen, const ModelScreen& model, int step) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    ASSERT_EQ(screen.rowText(r), model.text(r)) << "row " << r << " at step " << step;
    for (int c = 1; c <= Screen::kColumns; ++c) {
      ASSERT_EQ(screen.cell(r, c).ch, model.cell(r, c).ch) << r << ',' << c << " step " << step;
      ASSERT_EQ(screen.cell(r, c).attr, model.cell(r, c).attr) << r << ',' << c << " step " << step;
    }
  }
}

// Random text of every length that matters (empty, short, to the last column, past it, more
// than a row), with blanks that end up trailing, in default text and in colours, at cursors
// moved anywhere (and off the screen), across scrolls and clears.
TEST(Screen, QuickPathsKeepToTheModel) {
  std::mt19937 random(20240611);
  const auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  constexpr std::string_view kChars = "AB9.,  -";
  RowList rows;
  Screen screen(&rows);
  ModelScreen model;
  for (int step = 0; step < 6000; ++step) {
    const int what = below(100);
    if (what < 55) {
      const int length = below(10) == 0 ? below(200) : below(84);
      std::string text;
      for (int i = 0; i < length; ++i)
        text += kChars[static_cast<std::size_t>(below(static_cast<int>(kChars.size())))];
      const Attr attr =
          below(10) == 0 ? (below(2) == 0 ? Attr::Reverse : Attr::Green) : Attr::Default;
      screen.put(text, attr);
      model.put(text, attr);
    } else if (what < 88) {
      screen.newLine();
      model.newLine();
    } else if (what < 99) {
      const int row = below(29) - 1;
      const int column = below(86) - 2;
      screen.moveTo(row, column);
      model.moveTo(row, column);
    } else {
      screen.clear();
      model.clear();
    }
    ASSERT_EQ(screen.row(), model.row()) << "step " << step;
    ASSERT_EQ(screen.column(), model.column()) << "step " << step;
    ASSERT_EQ(screen.wrapPending(), model.wrapPending()) << "step " << step;
    ASSERT_EQ(screen.lastUsedRow(), model.lastUsedRow()) << "step " << step;
    ASSERT_EQ(rows, model.rows) << "step " << step;
    if (step % 16 == 0) expectSameCells(screen, model, step);
  }
  expectSameCells(screen, model, -1);
  screen.finish();
  model.finish();
  EXPECT_EQ(rows, model.rows);
  expectSameCells(screen, model, -2);  // handing rows on leaves them as they were
  EXPECT_GT(rows.size(), 1000u);
}

// A file in a scratch folder, read back whole.
class TempFile {
 public:
  TempFile() : fd_(::open((folder_ / "out").c_str(), O_RDWR | O_CREAT | O_EXCL, 0600)) {}
  ~TempFile() { ::close(fd_); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  int fd() const { return fd_; }
  std::string text() const {
    std::string t;
    char chunk[4096];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, chunk, sizeof chunk, at);
      if (n <= 0) return t;
      t.append(chunk, static_cast<std::size_t>(n));
      at += n;
    }
  }

 private:
  const testing::ScratchFolder folder_;
  int fd_;
};

// The rows a screen hands on, written to the report the screen holds its rows in, as a
// plain console's are.
struct ReportRows final : Screen::RowSink {
  explicit ReportRows(ReportOutputBuffer& b) : buffer(b) {}
  void takeRow(std::string_view line) override { EXPECT_TRUE(buffer.append(line)); }
  ReportOutputBuffer& buffer;
};

std::string joinedRows(const std::vector<std::string>& rows) {
  std::string text;
  for (const std::string& r : rows)
    text += r + '\n';
  return text;
}

// A batch report's screen with a small buffer (so that it fills and moves the held rows to
// its start often), the cell model beside it, and random text of a few kinds of character.
struct HeldScreenRun {
  explicit HeldScreenRun(unsigned seed) : random(seed) {}
  int below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }
  std::string text(int length) {
    constexpr std::string_view kChars = "AB9.,  -";
    std::string t;
    for (int i = 0; i < length; ++i)
      t += kChars[static_cast<std::size_t>(below(static_cast<int>(kChars.size())))];
    return t;
  }
  std::mt19937 random;
  TempFile file;
  ReportOutputBuffer buffer{file.fd(), 4096};
  ReportRows sink{buffer};
  Screen screen{&sink, &buffer};
  ModelScreen model;
};

// A batch report's screen, whose rows stand in the report while they are written in order:
// mostly default text and line ends, with the moves along the cursor's row that stay there,
// and now and then what brings the rows back (a move back or up, colour), clears, and
// flushes, after each of which the report holds exactly the rows handed on so far. The
// report's buffer is small, so that it fills and moves the held rows to its start often.
TEST(Screen, RowsHeldInAReportKeepToTheModel) {
  HeldScreenRun run(20261225);
  ASSERT_GE(run.file.fd(), 0);
  const auto below = [&](int n) { return run.below(n); };
  TempFile& file = run.file;
  ReportOutputBuffer& buffer = run.buffer;
  Screen& screen = run.screen;
  ModelScreen& model = run.model;
  int flushes = 0;
  for (int step = 0; step < 20000; ++step) {
    const int what = below(100);
    if (what < 58) {
      const std::string text = run.text(below(10) == 0 ? below(200) : below(84));
      const Attr attr = below(100) == 0 ? Attr::Green : Attr::Default;
      screen.put(text, attr);
      model.put(text, attr);
    } else if (what < 90) {
      screen.newLine();
      model.newLine();
    } else if (what < 94) {
      // Mostly further along the cursor's row, now and then back or to the same column.
      const int column = model.column() - 2 + below(Screen::kColumns + 4 - model.column());
      screen.moveTo(model.row(), column);
      model.moveTo(model.row(), column);
    } else if (what < 96) {
      const int row = below(29) - 1;
      const int column = below(86) - 2;
      screen.moveTo(row, column);
      model.moveTo(row, column);
    } else if (what < 97) {
      screen.clear();
      model.clear();
    } else {
      ASSERT_EQ(buffer.pubsync(), 0);
      ASSERT_EQ(file.text(), joinedRows(model.rows)) << "step " << step;
      ++flushes;
    }
    ASSERT_EQ(screen.row(), model.row()) << "step " << step;
    ASSERT_EQ(screen.column(), model.column()) << "step " << step;
    ASSERT_EQ(screen.wrapPending(), model.wrapPending()) << "step " << step;
    ASSERT_EQ(screen.lastUsedRow(), model.lastUsedRow()) << "step " << step;
    if (step % 16 == 0) expectSameCells(screen, model, step);
  }
  screen.finish();
  model.finish();
  expectSameCells(screen, model, -1);  // the rows stay on the screen
  ASSERT_EQ(buffer.pubsync(), 0);
  EXPECT_EQ(file.text(), joinedRows(model.rows));
  EXPECT_GT(model.rows.size(), 5000u);
  EXPECT_GT(flushes, 300);
}

// Blocks of rows written at once (DAB's courses), on a batch report's screen: the same rows,
// report and cursor as one put and line end a row, whatever the rows' widths (empty, a full
// row, wrapping), colour, a cursor not at the start of its row, rows not held after a move
// back, and a small buffer that fills in the middle of a block.
TEST(Screen, RowsWrittenAsABlockKeepToTheModel) {
  HeldScreenRun run(20261226);
  ASSERT_GE(run.file.fd(), 0);
  const auto below = [&](int n) { return run.below(n); };
  const auto text = [&](int length) { return run.text(length); };
  TempFile& file = run.file;
  ReportOutputBuffer& buffer = run.buffer;
  Screen& screen = run.screen;
  ModelScreen& model = run.model;
  int blocks = 0;
  for (int step = 0; step < 4000; ++step) {
    const int what = below(20);
    if (what < 14) {
      std::string rows;
      std::vector<std::size_t> ends;
      const Attr attr = below(30) == 0 ? Attr::Green : Attr::Default;
      for (int k = below(40); k > 0; --k) {
        const std::string row = text(below(8) == 0 ? below(200) : below(81));
        rows += row;
        ends.push_back(rows.size());
        model.put(row, attr);
        model.newLine();
      }
      screen.putRows(rows, ends, attr);
      ++blocks;
    } else if (what < 17) {
      const std::string t = text(below(84));
      screen.put(t, Attr::Default);
      model.put(t, Attr::Default);
    } else if (what < 18) {
      const int row = below(27);
      const int column = below(82);
      screen.moveTo(row, column);
      model.moveTo(row, column);
    } else {
      ASSERT_EQ(buffer.pubsync(), 0);
      ASSERT_EQ(file.text(), joinedRows(model.rows)) << "step " << step;
    }
    ASSERT_EQ(screen.row(), model.row()) << "step " << step;
    ASSERT_EQ(screen.column(), model.column()) << "step " << step;
    ASSERT_EQ(screen.wrapPending(), model.wrapPending()) << "step " << step;
    if (step % 8 == 0) expectSameCells(screen, model, step);
  }
  screen.finish();
  model.finish();
  expectSameCells(screen, model, -1);
  ASSERT_EQ(buffer.pubsync(), 0);
  EXPECT_EQ(file.text(), joinedRows(model.rows));
  EXPECT_GT(model.rows.size(), 20000u);
  EXPECT_GT(blocks, 2000);
}

// What a plain console writes for `script`, through `out`.
void runPlain(std::ostream& out, const std::function<void(Console&)>& script) {
  std::istringstream in;
  StreamKeyboard keyboard(in);
  Console console(keyboard, out, Console::Mode::Plain);
  script(console);
  console.finish();
}

TEST(PlainConsole, AReportBufferTakesTheRowsAStringStreamDoes) {
  const auto script = [](Console& console) {
    console.printLine(std::string(80, 'A'));  // exactly one row wide
    console.printLine(std::string(81, 'B'));  // wraps onto a second row
    console.printLine("OVERWRITE ME");
    console.moveTo(console.row() - 1, 1);  // overwritten before the row is written
    console.print("DONE");
    console.newLine();
    console.printLine("TRAIL   ");
    console.printLine("");
    console.setAttr(Attr::Reverse);
    console.print("REV");
    console.setAttr(Attr::Default);
    console.newLine();
    for (int i = 0; i < 40; ++i)
      console.printLine("ROW " + std::to_string(i));
    console.moveTo(3, 70);  // the row of ROW 18, still on the screen
    console.print("X");
    console.clear();
    console.print("LAST");
  };
  std::string expected =
      std::string(80, 'A') + '\n' + std::string(80, 'B') + "\nB\nDONEWRITE ME\nTRAIL\n\nREV\n";
  for (int i = 0; i < 40; ++i)
    expected += "ROW " + std::to_string(i) + (i == 18 ? std::string(63, ' ') + "X\n" : "\n");
  expected += "LAST\n";

  std::ostringstream text;
  runPlain(text, script);
  EXPECT_EQ(text.str(), expected);

  TempFile file;
  ASSERT_GE(file.fd(), 0);
  {
    ReportOutputBuffer buffer(file.fd());
    std::ostream report(&buffer);
    runPlain(report, script);
  }
  EXPECT_EQ(file.text(), expected);
}

// A plain console writing a batch report to `fd`; the report is written out at the latest when
// it goes.
struct ReportConsole {
  explicit ReportConsole(int fd)
      : buffer(fd),
        report(&buffer),
        keyboard(in),
        console(keyboard, report, Console::Mode::Plain) {}
  ReportOutputBuffer buffer;
  std::ostream report;
  std::istringstream in;
  StreamKeyboard keyboard;
  Console console;
};

// A row handed on 0.2 s after the last write goes out at once, with those waiting before it.
TEST(PlainConsole, RowsGoOutWhileTheyArriveSlowly) {
  testing::ReportPipe pipe;
  ASSERT_TRUE(pipe.opened());
  {
    ReportConsole plain(pipe.writeEnd());
    Console& console = plain.console;
    plain.report.flush();  // the interval starts now
    for (int i = 1; i <= 26; ++i)
      console.printLine("PT " + std::to_string(i));  // PT 1 and PT 2 scroll off
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    console.printLine("PT 27");  // PT 3 scrolls off, and goes out with what waits
    EXPECT_EQ(pipe.drain(), "PT 1\nPT 2\nPT 3\n");
    EXPECT_EQ(console.writeError(), 0);
  }
  EXPECT_EQ(pipe.drain().substr(0, 5), "PT 4\n");
}

// A flush writes the rows that have left the screen and none of those still on it, which may
// yet change; the end of the run writes those down to the last row holding text.
TEST(PlainConsole, AFlushStopsBeforeTheRowsStillOnTheScreen) {
  testing::ReportPipe pipe;
  ASSERT_TRUE(pipe.opened());
  {
    ReportConsole plain(pipe.writeEnd());
    Console& console = plain.console;
    for (int i = 1; i <= 30; ++i)
      console.printLine("PT " + std::to_string(i) + "   ");
    console.showOutput();
    EXPECT_EQ(pipe.drain(), "PT 1\nPT 2\nPT 3\nPT 4\nPT 5\nPT 6\n");
    EXPECT_EQ(console.screen().rowText(1), "PT 7");
    EXPECT_EQ(console.screen().cell(24, 5).ch, '0');
    EXPECT_EQ(console.screen().rowText(25), "");
    EXPECT_EQ(console.screen().lastUsedRow(), 24);

    console.moveTo(1, 4);  // the top row, written after the flush
    console.print("7" + std::string(80, '='));
    console.moveTo(25, 1);
    console.showOutput();
    EXPECT_EQ(pipe.drain(), "");
    for (int i = 31; i <= 33; ++i)
      console.printLine("PT " + std::to_string(i));
    console.showOutput();
    EXPECT_EQ(pipe.drain(),
              "PT 7" + std::string(76, '=') + '\n' + std::string(4, '=') + "\nPT 9\n");

    console.clear();  // the rows on the screen go, blank rows below them left out
    console.printLine(std::string(80, 'A'));
    console.printLine("LAST  ");
    console.printLine("");
    console.printLine("");
    console.finish();
    std::string expected;
    for (int i = 10; i <= 33; ++i)
      expected += "PT " + std::to_string(i) + '\n';
    EXPECT_EQ(pipe.drain(), expected + std::string(80, 'A') + "\nLAST\n");
    EXPECT_EQ(console.screen().rowText(2), "LAST");  // the end leaves the screen as it was
  }
  EXPECT_EQ(pipe.drain(), "");
}

// The failure of a write while rows arrive is noted with its reason, as is one at the end.
TEST(PlainConsole, AFailedWriteIsNotedWithItsReason) {
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  {
    ReportConsole plain(fd);
    Console& console = plain.console;
    for (int i = 1; i <= 30; ++i)
      console.printLine("PT " + std::to_string(i));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    console.printLine("PT 31");  // a row handed on now is written, and the write fails
    EXPECT_EQ(console.writeError(), ENOSPC);
    EXPECT_FALSE(plain.report.good());
    console.printLine("PT 32");
    console.finish();
    EXPECT_EQ(console.writeError(), ENOSPC);
  }
  {
    ReportConsole plain(fd);
    Console& console = plain.console;
    console.printLine("PT 1");
    console.finish();  // the one write, at the end
    EXPECT_EQ(console.writeError(), ENOSPC);
  }
  ::close(fd);
}

}  // namespace
}  // namespace korvelin
