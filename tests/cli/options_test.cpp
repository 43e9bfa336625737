// The options as the run receives them. The faults and their messages are tried against the
// real program by command_line.py; here, what each accepted command line sets.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/options.hpp"

namespace korvelin {
namespace {

// Builds the argument count and array a program's main receives, so the tests can list just the
// words typed after the program name. The words are taken by value because the parser is handed
// writable pointers into them.
CommandLine parse(std::vector<std::string> args) {
  // The program name fills slot 0. It goes in before any pointer is taken, since inserting moves
  // the strings and would leave earlier pointers dangling.
  args.insert(args.begin(), "korvelin");
  std::vector<char*> argv;
  for (auto& arg : args)
    argv.push_back(arg.data());
  // A null ends the array, as the language promises for main, but the count leaves it out:
  // {"--foot"} gives a count of 2 and an array of 3.
  argv.push_back(nullptr);
  return parseCommandLine(static_cast<int>(args.size()), argv.data());
}

TEST(Options, NoneGivenRunsSinglePrecisionWithAJournalAndAsksBeforeRestoring) {
  const CommandLine line = parse({});
  ASSERT_EQ(line.request, CommandLine::Request::Run);
  EXPECT_FALSE(line.options.commandFile);
  EXPECT_EQ(line.options.precision, PrecisionMode::Single);
  EXPECT_TRUE(line.options.keepJournal);
  EXPECT_FALSE(line.options.restore);
  EXPECT_EQ(line.options.highestPoint, 1200);
}

TEST(Options, PointsSetsTheStoreSizeFrom1200To9999) {
  // Both bounds are accepted, and a leading zero does not mean octal: 02500 read that way would be
  // 1344, also within range, and so would pass unnoticed.
  for (const auto& [arg, highest] : std::vector<std::pair<std::string, int>>{
           {"--points=9999", 9999}, {"--points=1200", 1200}, {"--points=02500", 2500}}) {
    const CommandLine line = parse({arg});
    ASSERT_EQ(line.request, CommandLine::Request::Run) << arg << ": " << line.error;
    EXPECT_EQ(line.options.highestPoint, highest) << arg;
  }
  // One step outside each bound, then spellings that a lenient number reader would take in whole
  // or in part: a sign, a fraction, an exponent, a leading blank.
  for (const char* arg : {"--points=1199", "--points=10000", "--points=", "--points=+2000",
                          "--points=2000.0", "--points=2E3", "--points= 2000", "--points=-1"}) {
    const CommandLine line = parse({arg});
    EXPECT_EQ(line.request, CommandLine::Request::UsageError) << arg;
    EXPECT_NE(line.error.find("invalid number of points"), std::string::npos) << line.error;
  }
}

TEST(Options, FootNamesTheJobsFoot) {
  EXPECT_FALSE(parse({}).options.usSurveyFoot);
  EXPECT_TRUE(parse({"--foot=us-survey"}).options.usSurveyFoot);
  EXPECT_FALSE(parse({"--foot=us-survey", "--foot=international"}).options.usSurveyFoot);
  for (const char* arg : {"--foot=US-SURVEY", "--foot=", "--foot=survey", "--foot=metre"}) {
    const CommandLine line = parse({arg});
    EXPECT_EQ(line.request, CommandLine::Request::UsageError) << arg;
    EXPECT_NE(line.error.find("invalid foot"), std::string::npos) << line.error;
  }
  // With no word after it to serve as its value, the bare option is an error rather than a
  // default.
  EXPECT_EQ(parse({"--foot"}).request, CommandLine::Request::UsageError);
}

TEST(Options, EachOptionSetsItsValueInAnyOrderAroundTheOperand) {
  // The operand stands between options, and the precision comes as a separate word; further down
  // it is joined by an equals sign.
  const CommandLine line = parse({"--no-journal", "JOB.CMD", "--precision", "double", "--restore"});
  ASSERT_EQ(line.request, CommandLine::Request::Run) << line.error;
  EXPECT_EQ(line.options.commandFile, "JOB.CMD");
  EXPECT_EQ(line.options.precision, PrecisionMode::Double);
  EXPECT_FALSE(line.options.keepJournal);
  EXPECT_TRUE(line.options.restore);

  const CommandLine last = parse({"--precision=double", "--precision=single"});
  EXPECT_EQ(last.options.precision, PrecisionMode::Single) << "the last one given counts";
}

TEST(Options, DoubleDashMakesTheNextWordTheCommandFile) {
  const CommandLine line = parse({"--restore", "--", "--no-journal"});
  ASSERT_EQ(line.request, CommandLine::Request::Run) << line.error;
  EXPECT_EQ(line.options.commandFile, "--no-journal");
  // The journal stays on, which shows that the word after the double dash was not also read as an
  // option.
  EXPECT_TRUE(line.options.keepJournal);
}

TEST(Options, HelpAndVersionActWhereTheyStand) {
  // Reading stops at the first word that decides the outcome: the unknown option after --version
  // goes unreported, while one before --help wins. A surplus operand does not stop it, so -h is
  // still reached.
  EXPECT_EQ(parse({"--version", "--frobnicate"}).request, CommandLine::Request::Version);
  EXPECT_EQ(parse({"A.CMD", "B.CMD", "-h"}).request, CommandLine::Request::Help);
  EXPECT_EQ(parse({"--frobnicate", "--help"}).request, CommandLine::Request::UsageError);
}

TEST(Options, ReadingTwiceStartsAfresh) {
  // A place kept inside this word from the first call would spoil the second, which must begin at
  // its own first argument.
  EXPECT_EQ(parse({"-xV"}).request, CommandLine::Request::UsageError);  // ends inside "-xV"
  const CommandLine line = parse({"JOB.CMD"});
  EXPECT_EQ(line.request, CommandLine::Request::Run) << line.error;
  EXPECT_EQ(line.options.commandFile, "JOB.CMD");
}

}  // namespace
}  // namespace korvelin
