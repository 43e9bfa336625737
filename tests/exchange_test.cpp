// Points in and out: the point-file reader and IMP's refusals, the EXP and IMP round trip, the
// elevations and descriptions kept beside the store, and the figure of the plot list that the
// DXF drawing takes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.hpp"
#include "exchange/point_file_reader.hpp"
#include "loop/command_loop.hpp"
#include "loop/plot_figure.hpp"
#include "scratch_folder.hpp"
#include "session_fixture.hpp"

namespace korvelin {
namespace {

// Binary mode writes the bytes as given, so the cases with CR LF, a lone CR or a byte-order mark
// reach the reader unchanged. The temporary stream is flushed and closed at the end of the
// statement, so the text is complete before a session opens the file.
void writeFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs `passes` passes of the command loop on the typed lines.
void runPasses(testing::SessionFixture& f, int passes) {
  // One pass takes one command with its answers from the typed lines. A test can therefore stop
  // between two commands of a script, look at the store, and go on with the next.
  for (int k = 0; k < passes; ++k)
    runCommandPass(f.session);
}

// The letters must be a format that pointFileFormat knows, because the result is dereferenced
// without a check.
PointFileLayout format(std::string_view letters) { return *pointFileFormat(letters); }

// Every point and what is kept beside it, as text, to see that nothing changed.
std::string storeText(const Session& s) {
  // The text is compared before and after a refused import, so whatever must survive a refusal has
  // to be written here.
  std::ostringstream text;
  // Seventeen significant digits tell any two different doubles apart, so a change in the last bit
  // of a coordinate shows in the text.
  text.precision(17);
  for (int p = 0; p <= kHighestPoint; ++p) {
    if (s.points.isEmpty(p)) continue;
    text << p << ' ' << s.points.get(p).north << ' ' << s.points.get(p).east;
    // A null pointer means that nothing is kept beside the point, and its row then ends after the
    // coordinates. The brackets keep an empty description visible.
    if (const PointExtras* x = s.attributes.of(s.points, p)) {
      text << ' ' << x->elevation.value_or(-1) << " [" << x->description << ']';
    }
    text << '\n';
  }
  return text.str();
}

// The case runs through a whole IMP command instead of the reader alone, so it covers both the
// message on the screen and the untouched store. Several files have good points before the bad
// line, and these must not be stored either.
TEST(PointFile, RefusedFilesNameTheLineAndChangeNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* format;
    const char* message;
  };
  // The line is well formed apart from its length of some 70,000 characters, so its length alone
  // is the reason for the refusal.
  const std::string longLine = "1,1,1,," + std::string(70000, 'x') + "\n";
  const std::vector<Case> cases = {
      {"letters for north", "1,10,20\n2,abc,5\n", "PNE", "LINE 2: NOT A NUMBER"},
      {"point 1201 after a header and a blank line", "PT,N,E\r\n\r\n1201,1,2\r\n", "PNEZD",
       "LINE 3: POINT 1201 BEYOND 1200"},
      {"a point number beyond any store", "1,1,1\n1E12,1,1\n", "PNE", "LINE 2: POINT NUMBER"},
      {"point 0", "0,1,1\n", "PNE", "LINE 1: POINT NUMBER"},
      {"a point number with a fraction", "1,1,1\n2.5,1,1\n", "PNE", "LINE 2: POINT NUMBER"},
      {"no number on a later line", "1,1,1\nX,1,1\n", "PNE", "LINE 2: POINT NUMBER"},
      {"two fields", "1,1\n", "PNEZD", "LINE 1: TOO FEW FIELDS"},
      {"a point named twice", "1,1,1\n2,2,2\n1,3,3\n", "PNE", "LINE 3: POINT 1 TWICE"},
      {"beyond double precision", "1,1E400,2\n", "PNE", "LINE 1: NOT A NUMBER"},
      {"an elevation that is text", "1,1,2,high,D\n", "PNEZD", "LINE 1: NOT A NUMBER"},
      {"a quoted line break counts its lines", "1,1,1,,\"two\nlines\"\n2,x,1\n", "PNEZD",
       "LINE 3: NOT A NUMBER"},
      {"CR line ends", "1,1,1\r2,2\r", "PNE", "LINE 2: TOO FEW FIELDS"},
      {"blank separated", "1 10 20 5.5 IP FOUND\n\n2 10\n", "PNEZD", "LINE 3: TOO FEW FIELDS"},
      {"tab separated", "1\t10\t20\n2\t10\t\n", "PNE", "LINE 2: NOT A NUMBER"},
      {"a line without end", longLine, "PNEZD", "LINE 1: LINE TOO LONG"},
      {"a quote never closed", "1,1,1,,\"IP\n2,2,2,,CP\n3,3,3,,X\n", "PNEZD",
       "LINE 1: UNCLOSED QUOTE"},
      {"a quote never closed in a long file", "#\n1,1,1,,\"IP\n" + std::string(70000, '\n'),
       "PNEZD", "LINE 2: UNCLOSED QUOTE"},
      {"a mistyped first point number", "l,100,200\n2,1,1\n", "PNE", "LINE 1: POINT NUMBER"},
      {"a first point number beyond double", "1e400,100,200\n2,1,1\n", "PNE",
       "LINE 1: POINT NUMBER"},
      {"a first north that is text", "1,abc,5\n", "PNE", "LINE 1: NOT A NUMBER"},
      {"a header without the point", "Northing,Easting,Elevation\n100,200,5\n", "PNEZD",
       "LINE 1: HEADER NAMES NO POINT, NORTH AND EAST"},
      {"a header of degrees", "Name,Latitude,Longitude,Height\nCP1,44.5,-93.25,250\n", "PNEZD",
       "LINE 1: HEADER NAMES NO POINT, NORTH AND EAST"},
      {"a header alone", "Point;Lat;Long\n", "PNE",
       "LINE 1: HEADER NAMES NO POINT, NORTH AND EAST"},
      {"semicolons with decimal commas", "1;100,5;200,25\n", "PNE", "LINE 1: POINT NUMBER"},
  };
  for (const Case& c : cases) {
    // A new folder object for each case keeps the IN.CSV of one case apart from the next.
    testing::CurrentScratchFolder folder;
    writeFile("IN.CSV", c.text);
    // An empty answer, should IMP ask for the first point number.
    testing::SessionFixture f(std::string("IMP\nIN.CSV\n") + c.format + "\n\n");
    // Point 1 is also named by many of the files, so an import that stored its good lines before
    // refusing would overwrite these coordinates. Point 9 is named by none of them and would show
    // a store that was emptied.
    f.session.points.set(1, Point{5, 6});
    // The extras are given after the point is set, because they belong to the point as stored: a
    // point stored anew starts without any.
    f.session.attributes.give(f.session.points, 1, PointExtras{7.5, "OLD"});
    f.session.points.set(9, Point{-1, -2});
    const std::string before = storeText(f.session);
    runPasses(f, 1);
    EXPECT_EQ(storeText(f.session), before) << c.name;
    // The line breaks on both sides make the message match as a whole row, so added words or a
    // different ending would fail the case.
    EXPECT_NE(f.screenText().find("\nFILE IN.CSV " + std::string(c.message) + "\n"),
              std::string::npos)
        << c.name << "\n"
        << f.screenText();
  }
}

// Files as field and office software write them: the result line IMP prints and one point as
// it was stored.
TEST(PointFile, HeadersSeparatorsCommentsAndTitles) {
  // The result is the full row IMP prints, while the point, its place and its description check
  // one stored point of the file.
  struct Case {
    const char* name;
    std::string text;
    const char* format;
    const char* result;
    int point;
    Point at;
    const char* description;
  };
  // A header overrides the format asked: under P,X,Y the row 1,3000,5000 gives north 5000 and east
  // 3000, reported as PENZD. The order is reported when the columns differ from those asked, even
  // if the letters read the same, as with a code before the elevation. Tabs take precedence over
  // commas, which then stay in the description. The byte-order mark is a separate literal because
  // the digit 5 right after \xBF would be read as part of the hex escape.
  const std::vector<Case> cases = {
      {"X is the easting",
       "P,X,Y,Z,D\n1,3000,5000,10,IP\n",
       "PNEZD",
       "1 POINTS IMPORTED, 0 REPLACED, ORDER FROM HEADER: PENZD",
       1,
       {5000, 3000},
       "IP"},
      {"PT,X,Y",
       "PT,X,Y\n4,3000,5000\n",
       "PNE",
       "1 POINTS IMPORTED, 0 REPLACED, ORDER FROM HEADER: PEN",
       4,
       {5000, 3000},
       ""},
      {"an office export's names, a code and its description joined",
       "Point ID,Easting,Northing,Elevation,Code,Code description\n"
       "7,3000.5,5000.25,101.5,CP,IRON PIN\n",
       "PNEZD",
       "1 POINTS IMPORTED, 0 REPLACED, ORDER FROM HEADER: PENZD",
       7,
       {5000.25, 3000.5},
       "CP IRON PIN"},
      {"a header in the order asked adds nothing",
       "Point Number,Northing,Easting,Elevation,Description\n8,1,2,3,X\n",
       "PNEZD",
       "1 POINTS IMPORTED, 0 REPLACED",
       8,
       {1, 2},
       "X"},
      {"a column skipped",
       "PNT,Feature_Code,N,E\n9,TREE,1,2\n",
       "PNE",
       "1 POINTS IMPORTED, 0 REPLACED, ORDER FROM HEADER: PNEZD",
       9,
       {1, 2},
       "TREE"},
      {"tabs and a comma in the first description",
       "1\t100\t200\t5\tIP, FOUND\n2\t110\t210\t6\tCP\n",
       "PNEZD",
       "2 POINTS IMPORTED, 0 REPLACED",
       1,
       {100, 200},
       "IP, FOUND"},
      {"one tab line with a comma",
       "3\t100\t200\t5\tA,B,C\n",
       "PNEZD",
       "1 POINTS IMPORTED, 0 REPLACED",
       3,
       {100, 200},
       "A,B,C"},
      {"a one-word title", "JOB17\n1,2,3\n", "PNE", "1 POINTS IMPORTED, 0 REPLACED", 1, {2, 3}, ""},
      {"comments anywhere",
       "# PNEZD\n1,2,3,4,A\n// mid\n   # indented\n2,5,6,7,B\n",
       "PNEZD",
       "2 POINTS IMPORTED, 0 REPLACED",
       2,
       {5, 6},
       "B"},
      {"semicolons after a header",
       "PT;N;E\n1;100.5;200.25\n",
       "PNE",
       "1 POINTS IMPORTED, 0 REPLACED",
       1,
       {100.5, 200.25},
       ""},
      {"a last line without its end",
       "1,1,1\n2,2,3",
       "PNE",
       "2 POINTS IMPORTED, 0 REPLACED",
       2,
       {2, 3},
       ""},
      {"a byte-order mark and no header",
       "\xEF\xBB\xBF"
       "5,2,3\n",
       "PNE",
       "1 POINTS IMPORTED, 0 REPLACED",
       5,
       {2, 3},
       ""},
      {"blanks with a header naming the code before the elevation",
       "STN N E CODE H\n6 10 20 MH 5.5\n",
       "PNEZD",
       "1 POINTS IMPORTED, 0 REPLACED, ORDER FROM HEADER: PNEZD",
       6,
       {10, 20},
       "MH"},
  };
  for (const Case& c : cases) {
    testing::CurrentScratchFolder folder;
    writeFile("IN.CSV", c.text);
    testing::SessionFixture f(std::string("IMP\nIN.CSV\n") + c.format + "\n");
    runPasses(f, 1);
    // The leading and trailing line breaks matter here: a result with an unexpected ORDER FROM
    // HEADER after it would not match.
    EXPECT_NE(f.screenText().find("\n" + std::string(c.result) + "\n"), std::string::npos)
        << c.name << "\n"
        << f.screenText();
    // The coordinates are read only once the point is known to be stored; a failure here ends the
    // whole test, not just the case.
    ASSERT_FALSE(f.session.points.isEmpty(c.point)) << c.name;
    // Exact comparison is right because the coordinates in these cases, such as 5000.25 and 100.5,
    // have exact binary values.
    EXPECT_EQ(f.session.points.get(c.point).north, c.at.north) << c.name;
    EXPECT_EQ(f.session.points.get(c.point).east, c.at.east) << c.name;
    const PointExtras* extras = f.session.attributes.of(f.session.points, c.point);
    // Having no extras counts as an empty description, so a PNE case needs no separate branch.
    EXPECT_EQ(extras ? extras->description : "", c.description) << c.name;
  }
}

TEST(PointFile, AMissingFileGivesTheFileMessage) {
  testing::CurrentScratchFolder folder;
  // On POSIX systems a folder can be opened for reading and fails only when it is read, so a
  // successful open is not enough to accept the name. It must get the same message as a missing
  // file.
  std::filesystem::create_directory("FOLDER");
  for (const char* name : {"NONE.CSV", "FOLDER"}) {
    testing::SessionFixture f(std::string("IMP\n") + name + "\n\n");
    runPasses(f, 1);
    EXPECT_NE(f.screenText().find(std::string("FILE ") + name + " NOT FOUND\n"), std::string::npos);
  }
}

// A file of any length is refused at its first line that cannot be used without being read to
// its end: here the writer keeps the pipe open until IMP has answered.
TEST(PointFile, ALongFileIsRefusedWithoutReadingItAll) {
  testing::CurrentScratchFolder folder;
  // A named pipe has no end of file while a writer holds it open. Opening one end waits for the
  // other, so the writing has to happen on a second thread.
  ASSERT_EQ(::mkfifo("POINTS.CSV", 0600), 0);
  // Both threads use this flag, one polling it while the other sets it, so it has to be atomic.
  std::atomic<bool> answered{false};
  std::thread writer([&] {
    std::ofstream out("POINTS.CSV", std::ios::binary);
    for (int p = 1; p <= 1300; ++p)
      out << p << (p == 1201 ? ",NORTH" : ",100.5") << ",200.25\n";
    // Without the flush the last lines could stay in the stream's buffer while the writer waits,
    // and the reader might never see the bad line.
    out.flush();
    // The deadline closes the pipe after 20 seconds, so a reader that waits for the end of the
    // file delays the test instead of hanging it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!answered && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  const PointFileReading reading = readPointFile("POINTS.CSV", format("PNE"), kHighestPoint);
  // This has to come before the join, or the join would wait until the writer's deadline.
  answered = true;
  // The join comes before the first ASSERT, which returns from the test on failure: destroying a
  // thread that is still joinable ends the program.
  writer.join();
  ASSERT_TRUE(reading.refusal);
  EXPECT_EQ(reading.refusal->line, 1201);
  EXPECT_EQ(reading.refusal->reason, "NOT A NUMBER");
  // The 1200 good points read before the refusal are not handed out.
  EXPECT_TRUE(reading.points.empty());
}

// Points the store cannot take by their numbers: numbers beyond it, and names in a point
// column a header names. IMP says so and asks for the first point number; a whole number
// renumbers the file's points in file order, anything else refuses the file at its first such
// point. Point 6 is stored before each case.
TEST(PointFile, PointsBeyondTheStoreAreRenumberedFromTheFirstNumberGiven) {
  // The numbers are out of order on purpose. The message spans the lowest to the highest, 26303 to
  // 26309, although 26305 comes last, and the new numbers follow the rows of the file.
  const std::string beyond = "PT,N,E\n26303,1,1\n26309,2,2\n26305,3,3\n";
  // The rows are looked for one by one, so their order on the screen is not checked.
  struct Case {
    const char* name;
    std::string text;
    const char* answer;  // nullptr: no question is asked
    std::vector<const char*> lines;
    std::vector<int> stored;  // the points stored afterwards, point 6 left out
  };
  const std::vector<Case> cases = {
      {"renumbered",
       beyond,
       "1",
       {"FILE IN.CSV: POINTS 26303 TO 26309 BEYOND 1200", "3 POINTS IMPORTED AS 1 TO 3"},
       {1, 2, 3}},
      {"renumbered up to the last point",
       beyond,
       "1198",
       {"3 POINTS IMPORTED AS 1198 TO 1200"},
       {1198, 1199, 1200}},
      {"no answer", beyond, "", {"FILE IN.CSV LINE 2: POINT 26303 BEYOND 1200"}, {}},
      {"the quit answer", beyond, "Q", {"FILE IN.CSV LINE 2: POINT 26303 BEYOND 1200"}, {}},
      {"point 0", beyond, "0", {"FILE IN.CSV LINE 2: POINT 26303 BEYOND 1200"}, {}},
      {"not whole", beyond, "4.5", {"FILE IN.CSV LINE 2: POINT 26303 BEYOND 1200"}, {}},
      {"passing the last point",
       beyond,
       "1199",
       {"FILE IN.CSV LINE 4: POINT 1201 BEYOND 1200"},
       {}},
      {"beyond from the start", beyond, "5000", {"FILE IN.CSV LINE 2: POINT 5000 BEYOND 1200"}, {}},
      {"meeting a stored point", beyond, "5", {"FILE IN.CSV LINE 3: POINT 6 ALREADY STORED"}, {}},
      {"one beyond among points of the store",
       "5,1,1\n2000,2,2\n",
       "",
       {"FILE IN.CSV: POINT 2000 BEYOND 1200", "FILE IN.CSV LINE 2: POINT 2000 BEYOND 1200"},
       {}},
      {"names, one into its empty description",
       "Name,Easting,Northing,Code\nIT II DP 135443,300,500,\nCP2,310,510,MON\n",
       "50",
       {"FILE IN.CSV: POINT NAMES", "2 POINTS IMPORTED AS 50 TO 51, ORDER FROM HEADER: PENZD"},
       {50, 51}},
      {"names refused", "PT,N,E\n7,1,1\nCP2,2,2\n", "N", {"FILE IN.CSV LINE 3: POINT NUMBER"}, {}},
      {"a name without a header",
       "1,1,1\nCP2,2,2\n",
       nullptr,
       {"FILE IN.CSV LINE 2: POINT NUMBER"},
       {}},
      {"another refusal comes first",
       "PT,N,E\n26303,1,1\nA,x,1\n",
       nullptr,
       {"FILE IN.CSV LINE 3: NOT A NUMBER"},
       {}},
      {"a name twice",
       "PT,N,E\nA,1,1\nA,2,2\n",
       nullptr,
       {"FILE IN.CSV LINE 3: POINT A TWICE"},
       {}},
      {"a number beyond twice",
       "PT,N,E\n5000,1,1\n5000,2,2\n",
       nullptr,
       {"FILE IN.CSV LINE 3: POINT 5000 TWICE"},
       {}},
  };
  for (const Case& c : cases) {
    testing::CurrentScratchFolder folder;
    writeFile("IN.CSV", c.text);
    testing::SessionFixture f(std::string("IMP\nIN.CSV\nPNE\n") + (c.answer ? c.answer : "") +
                              "\n");
    // Point 6 stands in the way of the case that starts at 5, and it is filtered out of the list
    // of stored points below.
    f.session.points.set(6, Point{-6, -6});
    runPasses(f, 1);
    const std::string screen = f.screenText();
    // The question must appear exactly when the case has an answer for it, so an unexpected
    // question fails as well as a missing one.
    EXPECT_EQ(screen.find("FIRST POINT NUMBER?") != std::string::npos, c.answer != nullptr)
        << c.name << "\n"
        << screen;
    for (const char* line : c.lines)
      EXPECT_NE(screen.find(std::string("\n") + line + "\n"), std::string::npos)
          << c.name << ": " << line << "\n"
          << screen;
    std::vector<int> stored;
    f.session.points.forEachUsed([&](int p) {
      if (p != 6) stored.push_back(p);
    });
    // The vectors are compared in order, so the points have to be visited by rising number. For a
    // refused file the list is empty, even where a good point came first.
    EXPECT_EQ(stored, c.stored) << c.name;
  }
  // What a renumbered point keeps: its coordinates, and its name as its description.
  testing::CurrentScratchFolder folder;
  // The file is asked for as PNE, but its header puts the easting first, so the row CP2,310,510
  // gives north 510 and east 310. The first row has an empty code and takes its name as
  // description; the second keeps its code MON.
  writeFile("IN.CSV", "Name,Easting,Northing,Code\nIT II DP 135443,300,500,\nCP2,310,510,MON\n");
  testing::SessionFixture f("IMP\nIN.CSV\nPNE\n50\n");
  runPasses(f, 1);
  EXPECT_EQ(f.session.points.get(51).north, 510);
  EXPECT_EQ(f.session.points.get(51).east, 310);
  ASSERT_TRUE(f.session.attributes.of(f.session.points, 50));
  EXPECT_EQ(f.session.attributes.of(f.session.points, 50)->description, "IT II DP 135443");
  EXPECT_EQ(f.session.attributes.of(f.session.points, 51)->description, "MON");
}

// The comparisons are exact: the text in the file must become the same double as the literal in
// the code. Passing through single precision, with about seven digits, would lose the end of
// 512345.678912345.
TEST(PointFile, CoordinatesKeepFullDoublePrecision) {
  testing::CurrentScratchFolder folder;
  writeFile("IN.CSV", "7,512345.678912345,-98765.4321098765,12.3456789\n");
  testing::SessionFixture f("IMP\nIN.CSV\n\n");
  runPasses(f, 1);
  EXPECT_EQ(f.session.points.get(7).north, 512345.678912345);
  EXPECT_EQ(f.session.points.get(7).east, -98765.4321098765);
  ASSERT_TRUE(f.session.attributes.of(f.session.points, 7));
  // An optional compared with a number is unequal when it is empty, so this also fails if no
  // elevation was kept.
  EXPECT_EQ(f.session.attributes.of(f.session.points, 7)->elevation, 12.3456789);
}

TEST(PointFile, ExportedPointsComeBackInEveryFormat) {
  // The rows cover what a round trip could lose: a comma and doubled quotes in descriptions, a
  // missing elevation beside a description, an elevation without a description, an elevation of 0
  // that must not turn into none, and a letter outside ASCII.
  const std::string original =
      "\xEF\xBB\xBFPoint,Northing,Easting,Elevation,Description\r\n"
      "1,512345.67891,3000.00004,101.25,\"IP, FOUND\"\r\n"
      "2,-0.00004,-1234.56789,,\"FENCE \"\"OLD\"\" COR\"\r\n"
      "3,10,20,-3.5\r\n"
      "4,1E6,2E6,,Ø 300 PVC\r\n"
      "1200,0.5,0.25,0,\r\n";
  for (const char* fmt : {"PNEZD", "PENZD", "PNE", "PEN"}) {
    testing::CurrentScratchFolder folder;
    writeFile("IN.CSV", original);
    // The script holds four commands: the import of the original, the export, the clearing of the
    // store and the import of the exported file.
    testing::SessionFixture f(std::string("IMP\nIN.CSV\n\nEXP\nOUT.CSV\n") + fmt +
                              "\n\nCLR\n0,1200\nIMP\nOUT.CSV\n" + fmt + "\n");
    // Only the first import runs here, so that its points can be copied before the clearing.
    runPasses(f, 1);
    // This second session has no input and serves as a place to keep the points and their extras.
    testing::SessionFixture reference("");
    for (int p : {1, 2, 3, 4, 1200}) {
      reference.session.points.set(p, f.session.points.get(p));
      if (const PointExtras* x = f.session.attributes.of(f.session.points, p)) {
        reference.session.attributes.give(reference.session.points, p, *x);
      }
    }
    runPasses(f, 3);
    // The five-letter formats carry elevation and description; the three-letter ones drop both, so
    // nothing may come back beside the points.
    const bool extras = std::string_view(fmt).size() == 5;
    for (int p : {1, 2, 3, 4, 1200}) {
      const Point want = reference.session.points.get(p);
      const Point got = f.session.points.get(p);
      // The export writes four decimals, so a value may move by half of the last place, 5E-5. For
      // example, 3000.00004 comes back as 3000.0000, off by 4E-5.
      EXPECT_NEAR(got.north, want.north, 5E-5) << fmt << " point " << p;
      EXPECT_NEAR(got.east, want.east, 5E-5) << fmt << " point " << p;
      const PointExtras* w = reference.session.attributes.of(reference.session.points, p);
      const PointExtras* g = f.session.attributes.of(f.session.points, p);
      if (!extras) {
        EXPECT_FALSE(g) << fmt << " point " << p;
        continue;
      }
      // Presence is compared before content, since both pointers are dereferenced below and a
      // point without extras must stay without them.
      ASSERT_EQ(bool(g), bool(w)) << fmt << " point " << p;
      if (!w) continue;
      EXPECT_EQ(g->description, w->description) << fmt << " point " << p;
      ASSERT_EQ(bool(g->elevation), bool(w->elevation)) << fmt << " point " << p;
      if (w->elevation) {
        EXPECT_NEAR(*g->elevation, *w->elevation, 5E-5);
      }
    }
    EXPECT_NE(f.screenText().find("5 POINTS IMPORTED, 0 REPLACED\n"), std::string::npos)
        << f.screenText();
  }
}

TEST(PointFile, ExportNeverWritesANegativeZero) {
  testing::CurrentScratchFolder folder;
  // Rounded to four places, -0.00004 would print as -0.0000 if its sign were kept. The value
  // -0.00005 rounds to -0.0001 and must keep its sign, so the sign may go only when the rounded
  // digits are zero.
  writeFile("IN.CSV", "1,-0.00004,-0.0,-0.00001,X\n2,-0.00005,-1E-300,,\n");
  testing::SessionFixture f("IMP\nIN.CSV\n\nEXP\nOUT.CSV\nPNEZD\n\n");
  runPasses(f, 2);
  std::ifstream in("OUT.CSV", std::ios::binary);
  // The extra parentheses around the first iterator are needed: without them the line would
  // declare a function instead of a string.
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file has CR LF line ends and no header, and an elevation that is missing leaves its field
  // empty instead of writing 0.
  EXPECT_EQ(text, "1,0.0000,0.0000,0.0000,X\r\n2,-0.0001,0.0000,,\r\n");
}

// A command of the test's own that stores new points 1 and 2, then meets a division by zero.
void storesThenFails(Session& s) {
  // Storing point 1 again and clearing point 2 would each cost the point its extras, so the fault
  // that follows has something to undo.
  s.points.set(1, Point{1, 1});
  s.points.clear(2);
  // The zero is read from a register at run time, so the division below is not one between
  // constants.
  const double zero = s.registers.distance(0);
  s.points.set(3, Point{1 / zero, 0});
}

TEST(PointAttributes, FollowTheirPoint) {
  testing::CurrentScratchFolder folder;
  writeFile("IN.CSV", "1,100,200,10,A\n2,300,400,20,B\n3,500,600,30,C\n4,700,800,40,D\n");
  // The commands after IMP stay unread until their pass, so the test's own failing command can run
  // in between.
  testing::SessionFixture f("IMP\nIN.CSV\n\nTAX\n1\nROT\n90,0,0\nKWN\n3,1,1\nCLR\n4,4\n");
  runPasses(f, 1);
  Session& s = f.session;
  runCommand(s, storesThenFails);
  // After the fault, points 1 and 2 must have their extras back, although the command had already
  // replaced one and emptied the other.
  ASSERT_TRUE(s.attributes.of(s.points, 1));
  EXPECT_EQ(s.attributes.of(s.points, 1)->description, "A");
  ASSERT_TRUE(s.attributes.of(s.points, 2));
  EXPECT_EQ(s.attributes.of(s.points, 2)->elevation, 20);

  runPasses(f, 2);  // TAX and ROT move the points and keep what belongs to them
  // Relative to point 1 at (100, 200), point 2 at (300, 400) lies at (200, 200). A quarter turn
  // clockwise, from north towards east, then gives north -200 and east 200.
  EXPECT_NEAR(s.points.get(2).north, -200, 1E-6);
  EXPECT_NEAR(s.points.get(2).east, 200, 1E-6);
  ASSERT_TRUE(s.attributes.of(s.points, 2));
  EXPECT_EQ(s.attributes.of(s.points, 2)->description, "B");

  runPasses(f, 2);  // KWN stores a new point 3, CLR empties point 4
  EXPECT_FALSE(s.attributes.of(s.points, 3));
  EXPECT_FALSE(s.attributes.of(s.points, 4));
  // Storing point 4 again must not bring back the description D of the point that was cleared.
  s.points.set(4, Point{1, 2});
  EXPECT_FALSE(s.attributes.of(s.points, 4));
  EXPECT_TRUE(s.attributes.of(s.points, 1));
}

TEST(PlotFigure, FollowsTheListRulesOfTheScreenPlot) {
  // Lines are pairs of from and to; arcs are centre, from and to.
  struct Case {
    const char* name;
    std::vector<int> entries;
    std::vector<std::pair<int, int>> lines;
    std::vector<std::array<int, 3>> arcs;
  };
  const std::vector<Case> cases = {
      {"a run of lines", {0, 1, 2, 3}, {{1, 2}, {2, 3}}, {}},
      {"a separator starts a new run", {0, 1, 2, 0, 3, 1}, {{1, 2}, {3, 1}}, {}},
      {"an arc, then the run goes on from its end", {0, 2, -1, 3, 4}, {{3, 4}}, {{1, 2, 3}}},
      {"an empty point leaves out its lines", {0, 1, 9, 2, 3}, {{2, 3}}, {}},
      {"an empty centre leaves out its arc", {0, 2, -9, 3, 1}, {{3, 1}}, {}},
      {"an arc to an empty point is left out", {0, 2, -1, 9, 3}, {}, {}},
      {"an arc from an empty point is left out", {0, 9, -1, 3, 2}, {{3, 2}}, {}},
  };
  // Points 1 to 4 are stored and 9 is left empty. The expected results hold point numbers, not
  // coordinates.
  PointStore points;
  for (int p = 1; p <= 4; ++p)
    points.set(p, Point{10.0 * p, 5.0 * p});
  for (const Case& c : cases) {
    PlotList list;
    // The entries are placed from index 1, so the count passed to plotFigure is also the index of
    // the last entry.
    for (size_t i = 0; i < c.entries.size(); ++i)
      list.entries[i + 1] = c.entries[i];
    const PlotFigure figure = plotFigure(points, list, static_cast<int>(c.entries.size()));
    std::vector<std::pair<int, int>> lines;
    for (const auto& l : figure.lines)
      lines.emplace_back(l.from, l.to);
    std::vector<std::array<int, 3>> arcs;
    for (const auto& a : figure.arcs)
      arcs.push_back({a.centre, a.from, a.to});
    EXPECT_EQ(lines, c.lines) << c.name;
    EXPECT_EQ(arcs, c.arcs) << c.name;
  }
}

TEST(PlotFigure, ArcsRunTheShortWayCounterClockwise) {
  constexpr double kDegree = kPi / 180;
  const Point centre{0, 0};
  // From east to north: a quarter turn counter-clockwise.
  ArcSweep a = shortArcSweep(centre, Point{0, 10}, Point{10, 0});
  // Points are given as north, east, but the angles count counter-clockwise from east: (0, 10) is
  // at 0 degrees and (10, 0) at 90.
  EXPECT_NEAR(a.start, 0, 1E-12);
  EXPECT_NEAR(a.end, 90 * kDegree, 1E-12);
  // The same arc named the other way round is the same sweep.
  a = shortArcSweep(centre, Point{10, 0}, Point{0, 10});
  // Taken in the order given, this arc would run 270 degrees counter-clockwise, so the ends have
  // to be exchanged to get the short way.
  EXPECT_NEAR(a.start, 0, 1E-12);
  EXPECT_NEAR(a.end, 90 * kDegree, 1E-12);
  // Through east: from 330 degrees to 30 degrees.
  a = shortArcSweep(centre, Point{std::sin(30 * kDegree), std::cos(30 * kDegree)},
                    Point{-std::sin(30 * kDegree), std::cos(30 * kDegree)});
  // The end may be smaller than the start: from 330 to 30 degrees the sweep passes through 0 and
  // covers 60 degrees. The start is given as 330, not as -30.
  EXPECT_NEAR(a.start, 330 * kDegree, 1E-9);
  EXPECT_NEAR(a.end, 30 * kDegree, 1E-9);
}

}  // namespace
}  // namespace korvelin
