// Files: the whole-file writer, the reader of numbers in coordinate and register files, and
// the file commands' round trips and failures.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cogo/commands.hpp"
#include "core/plain_number.hpp"
#include "loop/commands.hpp"
#include "platform/atomic_file.hpp"
#include "platform/number_file_reader.hpp"
#include "points/commands.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;

// Reads the whole file byte for byte, so CR LF pairs survive for comparison. A file that cannot be
// opened gives an empty string rather than an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are on file
// before the caller's next line. An existing file is cut to nothing first.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Counts the process's open descriptors through Linux's /proc. The directory iterator holds a
// descriptor of its own while it runs, so the number is useful only compared with another call's.
int openFileCount() {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// ---------------------------------------------------------------- numbers in files

struct NumberCase {
  const char* field;
  // Empty when the field must be refused.
  std::optional<double> value;
};

class FileNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(FileNumbers, ReadsTheFormsOfAFileNumber) {
  const NumberCase& c = GetParam();
  const std::optional<double> got = parseFileNumber(c.field);
  // An assertion rather than an expectation, so that the dereference below is reached only when
  // both sides hold a value.
  ASSERT_EQ(got.has_value(), c.value.has_value()) << '"' << c.field << '"';
  if (c.value) {
    // Exact equality, with no tolerance: the text must give the very double the compiler makes of
    // the literal. Since -0.0 equals 0, the sign of a zero is not told apart here.
    EXPECT_EQ(*got, *c.value) << '"' << c.field << '"';
  }
}

// The exponent may be marked E or D in either case, so 1.5D+02 is 1.5 times 100, or 150. The two
// ends of the range differ: 1E400 is refused, while a value too small becomes 0. 0.0001e-320 is
// 1e-324, less than half the smallest subnormal double, and so gives 0, but 1e-310 is still a
// subnormal and must be kept.
INSTANTIATE_TEST_SUITE_P(
    Forms, FileNumbers,
    ::testing::Values(NumberCase{" 500 ", 500}, NumberCase{"12.5", 12.5}, NumberCase{"-.25", -0.25},
                      NumberCase{"+.5", 0.5}, NumberCase{"5.", 5}, NumberCase{"  -3  ", -3},
                      NumberCase{"\t7\t", 7}, NumberCase{"1E3", 1000}, NumberCase{"1e3", 1000},
                      NumberCase{"1.5D+02", 150}, NumberCase{"2d-1", 0.2},
                      NumberCase{"-9.999999747378752E-06", -9.999999747378752E-06},
                      NumberCase{".1000000014901161", 0.1000000014901161},
                      NumberCase{"1.797693134862315E+308", 1.797693134862315E+308},
                      // too small for a double: 0, as a data entry reads it
                      NumberCase{"1e-400", 0}, NumberCase{"-1E-400", -0.0},
                      NumberCase{"0.0001e-320", 0}, NumberCase{"1e-310", 1e-310},
                      // not numbers
                      NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
                      NumberCase{"-", std::nullopt}, NumberCase{".", std::nullopt},
                      NumberCase{"-.", std::nullopt}, NumberCase{"E5", std::nullopt},
                      NumberCase{"1E", std::nullopt}, NumberCase{"1E+", std::nullopt},
                      NumberCase{"1 2", std::nullopt}, NumberCase{"12a", std::nullopt},
                      NumberCase{"NORTH", std::nullopt}, NumberCase{"--1", std::nullopt},
                      NumberCase{"1.2.3", std::nullopt}, NumberCase{"0x10", std::nullopt},
                      NumberCase{"inf", std::nullopt}, NumberCase{"nan", std::nullopt},
                      NumberCase{"1E400", std::nullopt}));

// The range is checked after rounding, and halves go away from zero. So 1200.4 becomes 1200 and
// passes, 1200.5 becomes 1201 and is refused, and -0.4 becomes 0 while -0.5 becomes -1 and falls
// below the range.
TEST(FileNumbers, WholeNumbersAreRoundedInSinglePrecision) {
  EXPECT_EQ(fileWholeNumber<float>(1200.4, 0, 1200), 1200);
  EXPECT_EQ(fileWholeNumber<float>(1200.5, 0, 1200), std::nullopt);
  EXPECT_EQ(fileWholeNumber<float>(4.5, 0, 99), 5);
  EXPECT_EQ(fileWholeNumber<float>(-0.4, 0, 99), 0);
  EXPECT_EQ(fileWholeNumber<float>(-0.5, 0, 99), std::nullopt);
  // 99.49999999 is 99.5 in single precision, which rounds to 100.
  EXPECT_EQ(fileWholeNumber<float>(99.49999999, 0, 99), std::nullopt);
  // Floats near 99 lie about 0.0000076 apart, so 99.4999 stays clearly below 99.5 and rounds down,
  // unlike the value above.
  EXPECT_EQ(fileWholeNumber<float>(99.4999, 0, 99), 99);
  EXPECT_EQ(fileWholeNumber<float>(1E300, 0, 1200), std::nullopt);
  EXPECT_EQ(fileWholeNumber<float>(-1E300, 0, 1200), std::nullopt);
  // A NaN fails every ordered comparison, so a range check has to be written such that it is
  // refused and not let through.
  EXPECT_EQ(fileWholeNumber<float>(std::nan(""), 0, 1200), std::nullopt);

  // Losing digits is no reason to refuse: 0.1 becomes the nearest float. Only a magnitude beyond
  // the float range gives no value.
  EXPECT_EQ(fileValueAs<float>(0.1), 0.1f);
  EXPECT_EQ(fileValueAs<float>(-3E38), -3E38f);
  EXPECT_EQ(fileValueAs<float>(1E39), std::nullopt);
  EXPECT_EQ(fileValueAs<float>(-1E39), std::nullopt);
  // 3.40282356E38 rounds to the largest float, as strtof reads it in a data entry.
  EXPECT_TRUE(keptCanHold<float>(3.40282356E38));
  // The limit is the midpoint between the largest float and 2^128, about 3.402823568E38. This
  // value lies above it and would round to infinity; the one before lies below it.
  EXPECT_FALSE(keptCanHold<float>(3.40282357E38));
  EXPECT_TRUE(keptCanHold<double>(1E300));
  EXPECT_EQ(parseFileNumberAs<float>("1e-50"), 0.0f);
  EXPECT_EQ(parseFileNumberAs<float>("1E39"), std::nullopt);
  // The template argument is the kept precision, so the same text is refused for float and taken
  // for double.
  EXPECT_EQ(parseKeptFileNumber<float>("1E39"), std::nullopt);
  EXPECT_EQ(parseKeptFileNumber<double>("1E39"), 1E39);
}

// KWN, IMP, RCF and RDF take and refuse the same numbers, in both precisions: a value beyond
// the kept precision is refused by each (INVALID DATA, NOT A NUMBER, NOT FOUND), one too
// small reads as 0, and a point taken is shown alike whichever way it came in.
TEST(FileNumbers, EveryReaderTakesTheSameNumbers) {
  struct Case {
    const char* text;
    bool singleTakes;
    bool doubleTakes;
  };
  // Each text is paired with whether single and double precision must take it. 1E39 separates the
  // two, being beyond a float but well within a double, and 1e400 is beyond both.
  const std::vector<Case> cases = {
      {"1E39", false, true},
      {"-1.7014118346046923E38", true, true},  // -2^127, held exactly in single precision
      {"1e-400", true, true},
      {"-1e-400", true, true},
      {"1e400", false, false},
      {"5.25", true, true},
  };
  for (const PrecisionMode precision : {PrecisionMode::Single, PrecisionMode::Double}) {
    for (const Case& c : cases) {
      const bool takes = precision == PrecisionMode::Single ? c.singleTakes : c.doubleTakes;
      // A new folder for each combination, so no input is left over from the previous one. The
      // bare names IN.CSV and IN.REG rely on it being the working directory, and the expected
      // messages quote those names unchanged.
      testing::CurrentScratchFolder folder;
      writeFile("IN.CSV", std::string("1,") + c.text + ",0\n");
      writeFile("IN.REG", std::string("1,") + c.text + "\n");
      // Typed after a point has been read, to bring its row to the screen. RDF fills registers,
      // not points, so its session goes without this and yields no row to compare.
      const std::string show = "DSC\n1\nSTOP\n";
      struct Reader {
        std::string typed;
        const char* refusal;
      };
      const std::vector<Reader> readers = {
          {std::string("KWN\n1,") + c.text + ",0\nQ\n" + show, "INVALID DATA"},
          {"IMP\nIN.CSV\nPNE\n" + show, "FILE IN.CSV LINE 1: NOT A NUMBER"},
          {"RCF\nIN.CSV\n" + show, "FILE IN.CSV NOT FOUND"},
          {"RDF\nIN.REG\nSTOP\n", "FILE IN.REG NOT FOUND"},
      };
      // Holds the row from the first reader that shows one; later readers must match it character
      // for character.
      std::optional<std::string> shown;
      for (const Reader& r : readers) {
        const std::string screen = testing::runSession(r.typed, precision);
        const std::string what = std::string(c.text) + " " + r.typed.substr(0, 3) +
                                 (precision == PrecisionMode::Double ? " double" : " single");
        // Tests both directions at once: the refusal must be absent when the number is to be taken
        // and present when it is not.
        EXPECT_EQ(screen.find(r.refusal) == std::string::npos, takes) << what << "\n" << screen;
        const size_t row = screen.find("PT   1 ");
        if (!takes || row == std::string::npos) continue;
        // Cuts the row from its label up to the line end, so that the differing dialogue around it
        // does not enter the comparison.
        const std::string line = screen.substr(row, screen.find('\n', row) - row);
        if (!shown) shown = line;
        EXPECT_EQ(line, *shown) << what;
      }
      if (takes) {
        ASSERT_TRUE(shown) << c.text;
        // Matches both 1e-400 and -1e-400, so the negative one must also show as a plain 0.000
        // without a minus sign.
        if (std::string_view(c.text).find("e-400") != std::string_view::npos) {
          EXPECT_EQ(*shown, "PT   1        0.000 N        0.000 E");
        }
      }
    }
  }
}

// Collects numbers until the end or the first failure, keeping those read before it. A file that
// does not open counts as failed with no values. The end is asked for before each number, because
// an empty result from next() is taken as an error.
std::vector<double> readAll(const std::string& path, bool& failed) {
  NumberFileReader in(path);
  std::vector<double> values;
  failed = !in.opened();
  while (!failed && !in.atEnd()) {
    const auto v = in.next();
    if (!v) failed = true;
    if (v) values.push_back(*v);
  }
  return values;
}

struct ReaderCase {
  std::string text;
  std::vector<double> values;
  bool failed;
};

class NumberFileReading : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(NumberFileReading, TakesNumbersAcrossCommasAndLineEnds) {
  const ReaderCase& c = GetParam();
  testing::ScratchFolder folder;
  writeFile(folder / "F", c.text);
  bool failed = false;
  EXPECT_EQ(readAll(folder / "F", failed), c.values) << c.text;
  EXPECT_EQ(failed, c.failed) << c.text;
}

// A line end separates numbers as a comma does, and a comma followed by a line end counts once, so
// "1,2,\n3" gives three numbers. A comma with no number before it is an error: "1,,3" gives 1 and
// then fails. A blank inside a field spoils it, so "1,2 3" stops after 1. Five hundred ones make
// about 1.1E499, beyond a double.
INSTANTIATE_TEST_SUITE_P(
    Files, NumberFileReading,
    ::testing::Values(ReaderCase{"", {}, false}, ReaderCase{"\r\n\n  \r\n", {}, false},
                      ReaderCase{" 1 , 2 , 3 \r\n 4 , 5 , 6 \r\n", {1, 2, 3, 4, 5, 6}, false},
                      ReaderCase{"1,2,3\n4,5,6\n", {1, 2, 3, 4, 5, 6}, false},
                      ReaderCase{"1,2,3\n4,5,6", {1, 2, 3, 4, 5, 6}, false},
                      ReaderCase{"1\n2\r\n3", {1, 2, 3}, false},
                      ReaderCase{"1,2,\n3", {1, 2, 3}, false},
                      ReaderCase{"1,2\n\n\n3\n\n", {1, 2, 3}, false},
                      ReaderCase{"1,2,3,", {1, 2, 3}, false}, ReaderCase{"1,,3", {1}, true},
                      ReaderCase{",1", {}, true}, ReaderCase{"1,X,3", {1}, true},
                      ReaderCase{"1,2 3", {1}, true}, ReaderCase{"1\x1a", {}, true},
                      ReaderCase{std::string(500, '1'), {}, true}));

TEST(NumberFileReading, MissingFileAndFolderFail) {
  testing::ScratchFolder folder;
  EXPECT_FALSE(NumberFileReader(folder / "MISSING").opened());
  // A folder opens but cannot be read: it is neither at its end nor gives a number.
  NumberFileReader dir(folder / "");
  ASSERT_TRUE(dir.opened());
  EXPECT_FALSE(dir.atEnd());
  // A reading loop must therefore stop on the empty result; waiting for atEnd() alone would never
  // finish here.
  EXPECT_EQ(dir.next(), std::nullopt);
}

TEST(NumberFileReading, ReadsPastItsBuffer) {
  testing::ScratchFolder folder;
  std::string text;
  // The 3000 lines come to 25,893 bytes. Their length grows with the number of digits, so a
  // buffer's edge can fall at different places within a line.
  for (int i = 1; i <= 3000; ++i)
    text += " " + std::to_string(i) + " ,\r\n";
  writeFile(folder / "BIG", text);
  bool failed = false;
  const std::vector<double> values = readAll(folder / "BIG", failed);
  EXPECT_FALSE(failed);
  // Stops here on a wrong count, since the loop below indexes up to 3000.
  ASSERT_EQ(values.size(), 3000u);
  for (int i = 1; i <= 3000; ++i)
    EXPECT_EQ(values[i - 1], i);
}

// ---------------------------------------------------------------- whole-file writer

TEST(AtomicFile, CreatesTheFileAndLeavesNoTemporary) {
  testing::ScratchFolder folder;
  {
    // The inner block makes the destructor run before the folder is listed, so anything it should
    // have removed is gone by then.
    AtomicFile file(folder / "NEW");
    ASSERT_TRUE(file.ok());
    file.write("one\r\n");
    file.write("two\r\n");
    // Nothing stands under the target's name before the commit.
    EXPECT_FALSE(fs::exists(folder / "NEW"));
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(readFile(folder / "NEW"), "one\r\ntwo\r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"NEW"});
}

TEST(AtomicFile, ReplacesAnExistingFileKeepingItsPermissions) {
  testing::ScratchFolder folder;
  writeFile(folder / "OLD", "old text\r\n");
  // Set explicitly so the result does not hang on the process's umask. The replacement is a new
  // file, and has to take this mode over from the old one.
  fs::permissions(folder / "OLD", fs::perms(0640));
  {
    AtomicFile file(folder / "OLD");
    file.write("new\r\n");
    // Until the commit, a reader of the target still sees the complete old text.
    EXPECT_EQ(readFile(folder / "OLD"), "old text\r\n");
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(readFile(folder / "OLD"), "new\r\n");
  EXPECT_EQ(fs::status(folder / "OLD").permissions(), fs::perms(0640));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD"});
}

TEST(AtomicFile, WithoutCommitTheOldFileStays) {
  testing::ScratchFolder folder;
  writeFile(folder / "OLD", "old text\r\n");
  {
    // Leaving the block without a commit must discard the new text and remove the temporary with
    // it.
    AtomicFile file(folder / "OLD");
    file.write("half");
  }
  EXPECT_EQ(readFile(folder / "OLD"), "old text\r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD"});
}

TEST(AtomicFile, ANameHoldingANulWritesNoFile) {
  testing::ScratchFolder folder;
  writeFile(folder / "OLD", "old text\r\n");
  {
    // The length of 5 keeps the NUL and the X in the string. Passed on as a C string the name
    // would end at OLD and hit the existing file, so it has to be refused instead.
    AtomicFile file(folder / std::string("OLD\0X", 5));
    EXPECT_FALSE(file.ok());
    file.write("new\r\n");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(readFile(folder / "OLD"), "old text\r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD"});
}

TEST(AtomicFile, AWriteThatFailsLeavesTheOldFileIntact) {
  testing::ScratchFolder folder;
  writeFile(folder / "OLD", "old text\r\n");
  {
    // Declared before the file, so the limit is still in force when the file's destructor runs.
    // Ten bytes fit under 16; the second ten would make 20.
    const testing::FileSizeLimit limit(16);
    AtomicFile file(folder / "OLD");
    ASSERT_TRUE(file.ok());
    file.write("0123456789");
    EXPECT_TRUE(file.ok());
    file.write("0123456789");  // past the limit
    EXPECT_FALSE(file.ok());
    // A failure sticks: a later write neither clears it nor lets the commit succeed.
    file.write("more");
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(readFile(folder / "OLD"), "old text\r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD"});
}

// Appended text crosses buffer boundaries whole and in order, also around a direct write.
TEST(AtomicFile, AppendedTextArrivesWholeAndInOrder) {
  testing::ScratchFolder folder;
  std::string expected;
  {
    AtomicFile file(folder / "LONG");
    // These lines add up to 94,890 bytes, all sent through append in small pieces.
    for (int i = 0; i < 3000; ++i) {
      const std::string line = " " + std::to_string(i) + " , 1234.5678 , 8765.4321 \r\n";
      file.append(line);
      expected += line;
    }
    // A direct write has to send out the appended text still waiting first, or this line would
    // land ahead of it.
    file.write("written at once\r\n");
    file.append(std::string(70000, 'x'));  // longer than a buffer
    file.append("end\r\n");
    expected += "written at once\r\n" + std::string(70000, 'x') + "end\r\n";
    EXPECT_FALSE(fs::exists(folder / "LONG"));
    EXPECT_TRUE(file.commit());
  }
  EXPECT_EQ(readFile(folder / "LONG"), expected);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"LONG"});
}

// Appended text that cannot be written fails the commit and leaves the old file.
TEST(AtomicFile, AnAppendThatFailsFailsTheCommit) {
  testing::ScratchFolder folder;
  writeFile(folder / "OLD", "old text\r\n");
  {
    const testing::FileSizeLimit limit(16);
    AtomicFile file(folder / "OLD");
    file.append("0123456789");
    file.append("0123456789");  // past the limit once written
    // Appended text may still be waiting in memory, so the failure is only certain to show once
    // the commit has written it. That is why ok() is checked after the commit here and not between
    // the appends.
    EXPECT_FALSE(file.commit());
    EXPECT_FALSE(file.ok());
  }
  EXPECT_EQ(readFile(folder / "OLD"), "old text\r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD"});
}

TEST(AtomicFile, NamesThatCannotBeCreated) {
  testing::ScratchFolder folder;
  fs::create_directory(folder / "SUB");
  writeFile(folder / "PLAIN", "x");
  // The names cover a missing folder, an existing folder with and without its slash, a plain file
  // used as a folder, and no name. Each must fail without a crash on the write that follows.
  for (const std::string& name : {folder / "NOFOLDER/X", folder / "SUB", folder / "SUB/",
                                  folder / "PLAIN/X", std::string()}) {
    AtomicFile file(name);
    EXPECT_FALSE(file.ok()) << name;
    file.write("text");
    EXPECT_FALSE(file.commit()) << name;
  }
  EXPECT_TRUE(fs::is_directory(folder / "SUB"));
  // A temporary made for "SUB/" would lie inside the folder, where the listing of names below
  // would not show it.
  EXPECT_TRUE(fs::is_empty(folder / "SUB"));
  EXPECT_EQ(readFile(folder / "PLAIN"), "x");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAIN", "SUB"}));
}

// Renaming a temporary over a device would replace its node with a plain file, so it must be
// opened and written directly. On Linux /dev/full opens normally but fails every write for lack of
// space, and /dev/null accepts everything.
TEST(AtomicFile, ADeviceIsWrittenInPlace) {
  if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full";
  {
    AtomicFile file("/dev/full");
    ASSERT_TRUE(file.ok());  // it opens, being written where it stands
    file.write("text\r\n");
    EXPECT_FALSE(file.ok());  // and the write fails at once
    EXPECT_FALSE(file.commit());
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
  {
    AtomicFile file("/dev/null");
    file.write("text\r\n");
    EXPECT_TRUE(file.commit());
  }
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(AtomicFile, APipeIsWrittenInPlace) {
  testing::ScratchFolder folder;
  const std::string pipe = folder / "PIPE";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  // The reading end is opened first, because opening a pipe for writing waits until a reader
  // exists. O_NONBLOCK lets this open return without a writer. While this end stays open, the text
  // remains in the pipe after the writer has closed.
  const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    AtomicFile file(pipe);
    file.write("through the pipe");
    EXPECT_TRUE(file.commit());
  }
  char buffer[64] = {};
  const ssize_t n = ::read(reader, buffer, sizeof buffer);
  ::close(reader);
  // A failed read returns -1, which must not be converted to a huge length.
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), "through the pipe");
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(folder.names(), std::vector<std::string>{"PIPE"});
}

TEST(AtomicFile, ALinkStaysALinkAndItsFileIsReplaced) {
  testing::ScratchFolder folder;
  writeFile(folder / "REAL", "old");
  // The link's target is relative, so it is resolved from the link's own folder and not from the
  // working directory. Renaming onto the link's name would turn the link into a plain file and
  // leave REAL with its old text.
  fs::create_symlink("REAL", folder / "LINK");
  {
    AtomicFile file(folder / "LINK");
    file.write("new");
    EXPECT_TRUE(file.commit());
  }
  EXPECT_TRUE(fs::is_symlink(folder / "LINK"));
  EXPECT_EQ(readFile(folder / "REAL"), "new");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"LINK", "REAL"}));
}

// ---------------------------------------------------------------- the file commands

// Runs one file command as `mnemonic`; the fixture's keyboard lines answer its questions.
std::string run(testing::SessionFixture& f, void (*handler)(Session&),
                const std::string& mnemonic) {
  // Set before the call because the handler receives only the session, and so can learn the
  // mnemonic only from there.
  f.session.loop.currentCommand = mnemonic;
  handler(f.session);
  // The screen also holds what earlier commands on the same fixture printed, which lets a test run
  // several and search once.
  return f.screenText();
}

TEST(CoordinateFiles, ComputedPointsComeBackToSixteenDigits) {
  testing::ScratchFolder folder;
  const std::string name = folder / "P.CRD";
  // One answer for each command in turn: DCF writes P.CRD, RCF reads it back, and the second DCF
  // writes AGAIN.CRD.
  testing::SessionFixture f(name + "\n" + name + "\n" + folder / "AGAIN.CRD" + "\n");
  std::vector<Point> stored;
  // Steps of 7 leave gaps, so the comparison also proves that empty points stay empty.
  for (int p = 1; p <= kHighestPoint; p += 7) {
    // Values of every size and sign, with all the digits a double carries.
    const double north = std::sqrt(2.0) * std::pow(10.0, p % 23 - 11) * (p % 2 ? 1 : -1);
    const double east = 1.0 / (p + 2) + 1E6 * std::sin(p);
    f.session.points.set(p, Point{north, east});
  }
  const PointStore before = f.session.points;
  run(f, handleDcf, "DCF");
  for (int p = 1; p <= kHighestPoint; ++p)
    f.session.points.clear(p);
  run(f, handleRcf, "RCF");
  for (int p = 0; p <= kHighestPoint; ++p) {
    ASSERT_EQ(f.session.points.isEmpty(p), before.isEmpty(p)) << p;
    if (before.isEmpty(p)) continue;
    const Point a = before.get(p);
    const Point b = f.session.points.get(p);
    // Sixteen significant digits are off by at most 5 parts in 1E16, so a relative 1E-15 leaves
    // room for that rounding and little else.
    EXPECT_NEAR(b.north, a.north, std::fabs(a.north) * 1E-15) << p;
    EXPECT_NEAR(b.east, a.east, std::fabs(a.east) * 1E-15) << p;
    EXPECT_EQ(plainNumber(b.north, Precision::Double), plainNumber(a.north, Precision::Double));
  }
  // Written again, the points read back give the same bytes.
  run(f, handleDcf, "DCF");
  EXPECT_EQ(readFile(folder / "AGAIN.CRD"), readFile(name));
  EXPECT_EQ(f.screenText().find("NOT FOUND"), std::string::npos);
}

TEST(RegisterFiles, RegistersComeBack) {
  testing::ScratchFolder folder;
  const std::string d = folder / "D.REG";
  const std::string a = folder / "A.REG";
  // The answers follow the order of the commands below: both files are written before either is
  // read.
  testing::SessionFixture f(d + "\n" + a + "\n" + d + "\n" + a + "\n");
  Registers& r = f.session.registers;
  // Distances go to registers 1, 4, 7 and angles to 2, 5, 8, so a value read into the wrong
  // register or the wrong kind shows up.
  for (int i = 1; i <= kHighestRegister; i += 3) {
    r.setDistance(i, static_cast<float>(std::sqrt(i) * 1000.0 / 7));
    r.setAngle(i + 1, std::atan(i) * 57.29577951308232 - 45);
  }
  const Registers before = r;
  run(f, handleDdf, "DDF");
  run(f, handleDaf, "DAF");
  // r refers to the session's own registers, so this empties them, while before is a separate
  // copy. The values can then only come from the files.
  r = Registers{};
  run(f, handleRdf, "RDF");
  run(f, handleRaf, "RAF");
  for (int i = 0; i <= kHighestRegister; ++i) {
    // Every single-precision digit shown; in double precision the file's sixteen digits.
    EXPECT_NEAR(r.distance(i), before.distance(i),
                kDoublePrecision ? std::fabs(before.distance(i)) * 1E-15 : 0)
        << i;
    EXPECT_NEAR(r.angle(i), before.angle(i), std::fabs(before.angle(i)) * 1E-15) << i;
  }
}

TEST(FileCommands, AFailedWriteLeavesTheOldFileAndNoFileOpen) {
  testing::ScratchFolder folder;
  const std::string name = folder / "OLD.CRD";
  writeFile(name, " 1 , 1 , 1 \r\n");
  // The three names answer DCF, DDF and CCF in turn, and the last line is the text CCF asks for
  // after its name.
  testing::SessionFixture f(name + "\n" + name + "\n" + name + "\nA LINE\n");
  for (int p = 1; p <= 50; ++p)
    f.session.points.set(p, Point{p * 1.5, -p * 2.5});
  f.session.registers.setDistance(5, 12.5);
  // Taken once the fixture exists, so any descriptor it holds is in both counts.
  const int openBefore = openFileCount();
  {
    const testing::FileSizeLimit limit(4);
    run(f, handleDcf, "DCF");
    run(f, handleDdf, "DDF");
    run(f, handleCcf, "CCF");
  }
  EXPECT_EQ(readFile(name), " 1 , 1 , 1 \r\n");
  EXPECT_EQ(folder.names(), std::vector<std::string>{"OLD.CRD"});
  EXPECT_EQ(openFileCount(), openBefore);
  const std::string screen = f.screenText();
  const std::string notFound = "FILE " + name + " NOT FOUND\n";
  EXPECT_NE(screen.find(notFound), std::string::npos) << screen;
  // Searching on from just past the first message demands a second one: DCF and DDF must each
  // report. CCF reports differently, after its line has been typed.
  EXPECT_NE(screen.find(notFound, screen.find(notFound) + 1), std::string::npos) << screen;
  EXPECT_NE(screen.find("A LINE\nINVALID FILE NAME\n"), std::string::npos) << screen;
}

TEST(FileCommands, ANameTheSystemRefusesIsReportedAndLeavesNoTemporary) {
  // A name of 300 characters is longer than any the file system takes: the temporary file
  // beside it is written, the rename fails, and the temporary must go.
  testing::ScratchFolder folder;
  const std::string name = folder / std::string(300, 'P');
  testing::SessionFixture f(name + "\n");
  f.session.points.set(1, Point{1, 2});
  std::string screen = run(f, handleDcf, "DCF");
  // The rows of the long name joined; a blank that falls at the end of a row is dropped with
  // the row's trailing blanks, so the blanks are left out of the comparison.
  std::erase(screen, '\n');
  // The expected text below is therefore written without blanks too, as FILE, the name and
  // NOTFOUND run together.
  std::erase(screen, ' ');
  EXPECT_NE(screen.find("FILE" + name + "NOTFOUND"), std::string::npos) << screen;
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

TEST(FileCommands, FailedReadsCloseTheirFiles) {
  testing::ScratchFolder folder;
  // Read as points, the second line lacks its east value. Read as register pairs the same numbers
  // group as 1 and 10, 11 and 2, then 20 with nothing after it, so both commands fail partway
  // through.
  writeFile(folder / "SHORT.CRD", " 1 , 10 , 11 \r\n 2 , 20 \r\n");
  std::string lines;
  for (int k = 0; k < 200; ++k) {
    // Three answers a round: the short file for RCF, again for RDF, then the folder itself, which
    // opens but cannot be read.
    lines += folder / "SHORT.CRD" + "\n" + folder / "SHORT.CRD" + "\n" + folder / "" + "\n";
  }
  testing::SessionFixture f(lines);
  const int openBefore = openFileCount();
  // Two hundred rounds make 600 failed reads, so a descriptor left open on any of the three paths
  // raises the count plainly.
  for (int k = 0; k < 200; ++k) {
    run(f, handleRcf, "RCF");
    run(f, handleRdf, "RDF");
    run(f, handleRcf, "RCF");
  }
  EXPECT_EQ(openFileCount(), openBefore);
  // What was read before the failure stays stored: point 1 was complete, while point 2 never got
  // its east value and must remain empty.
  EXPECT_EQ(f.session.points.get(1).north, 10);
  EXPECT_TRUE(f.session.points.isEmpty(2));
  EXPECT_EQ(f.session.registers.distance(1), 10);  // the first pair of the short file
}

}  // namespace
}  // namespace korvelin
