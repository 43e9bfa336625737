// Text lines: the one line reader (its rules from a file and from a stream), and every reader
// of the program that reads through it, each shown to follow the same rules, the lone CR
// ending a line in particular.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "adjust/observations.hpp"
#include "app/command_table.hpp"
#include "loop/program.hpp"
#include "platform/command_file.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "platform/line_reader.hpp"
#include "platform/number_file_reader.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"
#include "tools/help_viewer.hpp"
#include "traverse/work_files.hpp"

namespace korvelin {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;
using Next = LineReader::Next;

void writeFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every line read, then how the reading ended, "|" between them.
std::string readAll(LineReader& lines) {
  std::string got;
  for (Next next = lines.next();; next = lines.next()) {
    switch (next) {
      case Next::Line:
        got += std::string(lines.line()) + "|";
        continue;
      case Next::End:
        return got + "END";
      case Next::TooLong:
        return got + "TOO LONG";
      case Next::Failed:
        return got + "FAILED";
    }
  }
}

TEST(LineReader, TheLineRulesFromAFileAndFromAStream) {
  struct Case {
    std::string bytes;
    std::string lines;
  };
  const std::vector<Case> cases = {
      {"A\nB\n", "A|B|END"},
      {"A\r\nB\r\n", "A|B|END"},
      {"A\rB\r", "A|B|END"},
      {"A\r\rB", "A||B|END"},       // two CRs: two line ends
      {"A\n\rB\n", "A||B|END"},     // LF then CR: two line ends
      {"A\r\n\nB", "A||B|END"},     // CR LF then LF
      {"A", "A|END"},               // the last line without its end
      {"", "END"},                  // no line at all
      {"\n", "|END"},               // one empty line
      {"A\0B\n"s, "A\0B|END"s},     // a NUL is a byte of its line
      {"ABCD\nX\n", "ABCD|X|END"},  // a line as long as the longest
      {"AB\nABCDE\nX\n", "AB|TOO LONG"},
      {"ABCDE", "TOO LONG"},
  };
  const testing::ScratchFolder folder;
  for (const Case& c : cases) {
    writeFile(folder.path() / "LINES", c.bytes);
    LineReader file(folder / "LINES", 4);
    ASSERT_TRUE(file.opened());
    EXPECT_EQ(readAll(file), c.lines) << "file: " << c.bytes;
    std::stringbuf in(c.bytes);
    LineReader stream(in, 4);
    EXPECT_EQ(readAll(stream), c.lines) << "stream: " << c.bytes;
  }
  // Once ended, a file gives its end again; a line too long ends the reading for good.
  writeFile(folder.path() / "LINES", "ABCDE\nX\n");
  LineReader tooLong(folder / "LINES", 4);
  EXPECT_EQ(tooLong.next(), Next::TooLong);
  EXPECT_EQ(tooLong.next(), Next::TooLong);
  LineReader missing(folder / "MISSING");
  EXPECT_FALSE(missing.opened());
  // A NUL cuts no name short: "LINES\0X" is not the file LINES.
  LineReader cutShort(folder / "LINES\0X"s);
  EXPECT_FALSE(cutShort.opened());
  LineReader aFolder(folder.path().string());
  ASSERT_TRUE(aFolder.opened());
  EXPECT_EQ(readAll(aFolder), "FAILED");
}

TEST(LineReader, ACarriageReturnAndItsLineFeedInTwoReadsAreOneLineEnd) {
  // From a file: the CR the last byte of the first piece read, its LF the first of the next.
  const testing::ScratchFolder folder;
  const std::string first(LineReader::kLongestLine - 1, 'x');
  writeFile(folder.path() / "SPLIT", first + "\r\nB\n");
  LineReader file(folder / "SPLIT");
  EXPECT_EQ(readAll(file), first + "|B|END");
  // From a stream: the LF arrives after the line was read; the rest stays in the stream.
  std::stringbuf in("A\r");
  LineReader stream(in);
  EXPECT_EQ(stream.next(), Next::Line);
  EXPECT_FALSE(stream.holdsInput());
  in.str("\nB\nC\n");
  EXPECT_TRUE(stream.holdsInput());
  EXPECT_EQ(stream.next(), Next::Line);
  EXPECT_EQ(stream.line(), "B");
  EXPECT_EQ(in.str().substr(static_cast<size_t>(in.pubseekoff(0, std::ios::cur, std::ios::in))),
            "C\n");
}

TEST(LineReader, LinesOverManyPiecesWithEveryLineEnd) {
  // Lines of many lengths (none empty, so that a lone CR never meets the LF of an empty line),
  // ended in turn by LF, CR LF and a lone CR, over several pieces read ahead: every line comes
  // back whole wherever a piece ends, also from a reader moved while it holds a line.
  const testing::ScratchFolder folder;
  const char* const ends[] = {"\n", "\r\n", "\r"};
  std::string bytes;
  std::vector<std::string> lines;
  for (int k = 0; k < 5000; ++k) {
    lines.emplace_back(static_cast<size_t>(1 + k * 37 % 200), static_cast<char>('a' + k % 26));
    bytes += lines.back() + ends[k % 3];
  }
  ASSERT_GT(bytes.size(), 6 * size_t{64} * 1024);
  writeFile(folder.path() / "MANY", bytes);
  LineReader file(folder / "MANY");
  for (size_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(file.next(), Next::Line) << "line " << k;
    ASSERT_EQ(file.line(), lines[k]) << "line " << k;
  }
  EXPECT_EQ(file.next(), Next::End);

  LineReader first(folder / "MANY");
  ASSERT_EQ(first.next(), Next::Line);
  ASSERT_EQ(first.next(), Next::Line);
  LineReader moved(std::move(first));
  EXPECT_EQ(moved.line(), lines[1]);
  ASSERT_EQ(moved.next(), Next::Line);
  EXPECT_EQ(moved.line(), lines[2]);
}

TEST(LineReader, ComesBackToWhereALineBegan) {
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "PAGES", "A\r\nB\rC\n");
  LineReader file(folder / "PAGES");
  EXPECT_EQ(file.next(), Next::Line);
  EXPECT_EQ(file.next(), Next::Line);  // B, ended by a lone CR
  const LineReader::Position afterB = file.position();
  EXPECT_EQ(readAll(file), "C|END");
  ASSERT_TRUE(file.seek(afterB));
  EXPECT_EQ(readAll(file), "C|END");
  ASSERT_TRUE(file.seek({}));
  EXPECT_EQ(readAll(file), "A|B|C|END");
}

// ---------------------------------------------------------------- each reader

TEST(TextLines, TheCommandFileReadsEveryLineEnd) {
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "JOB.CMD", "KWN\r1,10,20\r\nDSC\n1,1\rSTOP");
  auto file = CommandFile::open(folder / "JOB.CMD");
  ASSERT_TRUE(file);
  std::string line;
  EXPECT_EQ(file->readItem(), "KWN");
  file->readLine(line);
  EXPECT_EQ(line, "1,10,20");
  EXPECT_EQ(file->readItem(), "DSC");
  file->readLine(line);
  EXPECT_EQ(line, "1,1");
  EXPECT_EQ(file->readItem(), "STOP");
  EXPECT_TRUE(file->atEnd());
}

TEST(TextLines, TheKeyboardStreamReadsEveryLineEnd) {
  std::istringstream in("A\rB\r\nC\n\rD\0E\n"s);
  StreamKeyboard keyboard(in);
  std::vector<std::string> lines;
  while (auto line = keyboard.readLine(""))
    lines.push_back(*line);
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B", "C", "", "D\0E"s}));
  // A line longer than any typed line ends the input there.
  std::istringstream endless(std::string(LineReader::kLongestLine + 1, '1') + "\nSTOP\n");
  StreamKeyboard binary(endless);
  EXPECT_EQ(binary.readLine(""), std::nullopt);
  EXPECT_EQ(binary.readLine(""), std::nullopt);
}

TEST(TextLines, TheNumberFilesReadEveryLineEnd) {
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "PTS.CRD", "1,2,3\r4,5\r6\r\n\r7\n");
  NumberFileReader file(folder / "PTS.CRD");
  std::vector<double> values;
  while (!file.atEnd())
    values.push_back(file.next().value_or(-1));
  EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4, 5, 6, 7}));
}

TEST(TextLines, TheWorkFilesReadEveryLineEnd) {
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "TRAV.TDA", " 1 , 2 \r 3 \r\n 4 \n");
  auto file = WorkFileReader::open((folder.path() / "TRAV.TDA").string());
  ASSERT_TRUE(file);
  std::vector<Real> values;
  while (auto v = file->next())
    values.push_back(*v);
  EXPECT_EQ(values, (std::vector<Real>{1, 2, 3, 4}));
}

TEST(TextLines, TheObservationFilesReadEveryLineEnd) {
  const std::string lf = "C 1 1000 2000\nC 2 1000 2100\nD 1 3 70.711\nD 2 3 70.711\n";
  std::string cr = lf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  const ObservationReading fromLf = readObservationText(lf);
  ASSERT_FALSE(fromLf.refusal);
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "NET.OBS", cr);
  for (const ObservationReading& reading :
       {readObservationText(cr), readObservationFile(folder / "NET.OBS")}) {
    ASSERT_TRUE(reading.opened);
    EXPECT_FALSE(reading.refusal) << reading.refusal->line << " " << reading.refusal->reason;
    EXPECT_EQ(reading.file.fixedPoints.size(), fromLf.file.fixedPoints.size());
    ASSERT_EQ(reading.file.observations.size(), fromLf.file.observations.size());
    EXPECT_EQ(reading.file.observations.back().line, 4);
  }
}

TEST(TextLines, TheHelpFileReadsEveryLineEnd) {
  testing::CurrentScratchFolder current;
  writeFile("KORVELIN.HLP", "ONE\rTWO\r\nTHREE\n");
  testing::SessionFixture f("x\n");
  showHelpFile(f.session, {"."});
  EXPECT_NE(f.out.str().find("         ONE\n         TWO\n         THREE\n"), std::string::npos)
      << f.out.str();
}

TEST(TextLines, TheMessageFileReadsEveryLineEnd) {
  // The build's total of the message file leaves out every CR and LF: a file with lone CRs
  // keeps it, and shows its lines.
  const testing::ScratchFolder folder;
  writeFile(folder.path() / "KORVELIN.MSG", "AB\rCD\r");
  std::string screen;
  std::string errors;
  EXPECT_EQ(testing::runWithShippedFiles({folder.path()}, 'A' + 'B' + 'C' + 'D', "\nSTOP\n", screen,
                                         errors),
            0)
      << errors;
  EXPECT_EQ(screen.substr(0, 6), "AB\nCD\n");
}

}  // namespace
}  // namespace korvelin
