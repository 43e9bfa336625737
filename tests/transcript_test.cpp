// Transcript tests: each file under tests/transcripts holds a session's keyboard input and
// the plain-mode screen text it must produce, with any files the session reads or writes.
//
// Sections, each opened by a line starting with "=== ":
//   === args NAME        the command-line argument (a command file to run)
//   === banner           show the start-up banner with the shipped message file
//   === file NAME        a file created before the run, lines ended with CR LF
//   === file-lf NAME     the same, lines ended with LF only
//   === input            the keyboard lines
//   === output           the expected screen text
//   === expect-file NAME the expected bytes of a file after the run (CR LF line ends)
//   === exit N           the expected exit status (default 0)
//   === errors           the expected standard-error text (default: empty when the status
//                        is 0, a message otherwise)
// Lines before the first section are comments.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "loop/errors.hpp"
#include "loop/program.hpp"
#include "message_total.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"

namespace fs = std::filesystem;

namespace {

struct Transcript {
  std::vector<std::string> args;
  bool banner = false;
  std::vector<std::pair<std::string, std::string>> files;
  std::string input;
  std::string output;
  std::vector<std::pair<std::string, std::string>> expectedFiles;
  int exitStatus = 0;
  std::optional<std::string> errors;
};

Transcript parseTranscript(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Transcript t;
  std::string line;
  std::string* target = nullptr;
  std::string lineEnd = "\n";
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      std::istringstream words(line.substr(4));
      std::string kind, name;
      words >> kind;
      std::getline(words >> std::ws, name);
      lineEnd = "\n";
      target = nullptr;
      if (kind == "args") {
        t.args.push_back(name);
      } else if (kind == "banner") {
        t.banner = true;
      } else if (kind == "file" || kind == "file-lf") {
        t.files.emplace_back(name, "");
        target = &t.files.back().second;
        lineEnd = kind == "file" ? "\r\n" : "\n";
      } else if (kind == "input") {
        target = &t.input;
      } else if (kind == "output") {
        target = &t.output;
      } else if (kind == "expect-file") {
        t.expectedFiles.emplace_back(name, "");
        target = &t.expectedFiles.back().second;
        lineEnd = "\r\n";
      } else if (kind == "exit") {
        t.exitStatus = std::stoi(name);
      } else if (kind == "errors") {
        t.errors.emplace();
        target = &*t.errors;
      } else {
        ADD_FAILURE() << path << ": unknown section " << kind;
      }
      continue;
    }
    if (target) *target += line + lineEnd;
  }
  return t;
}

std::vector<std::string> transcriptNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(KORVELIN_TRANSCRIPT_DIR)) {
    if (entry.is_regular_file() && entry.path().extension() == ".txt") {
      names.push_back(fs::relative(entry.path(), KORVELIN_TRANSCRIPT_DIR).string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class TranscriptTest : public testing::TestWithParam<std::string> {};

TEST_P(TranscriptTest, ScreenMatches) {
  const fs::path source = fs::path(KORVELIN_TRANSCRIPT_DIR) / GetParam();
  const Transcript t = parseTranscript(source);

  const fs::path work =
      fs::temp_directory_path() / ("korvelin-transcript-" + std::to_string(::getpid()) + "-" +
                                   std::to_string(std::hash<std::string>{}(GetParam())));
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path home = fs::current_path();
  fs::current_path(work);
  for (const auto& [name, content] : t.files) {
    std::ofstream(name, std::ios::binary) << content;
  }

  korvelin::ProgramOptions options;
  if (!t.args.empty()) options.commandFile = t.args.front();
  options.showBanner = t.banner;
  options.shippedFolders = {".", KORVELIN_DATA_DIR};
  options.expectedMessageTotal = korvelin::kMessageFileTotal;
  std::istringstream in(t.input);
  std::ostringstream out;
  std::ostringstream errors;
  int status = korvelin::kExitUsage;
  // As the program does: a command file named on the command line is opened before anything
  // is shown.
  std::optional<korvelin::CommandFile> commandFile;
  if (options.commandFile) {
    commandFile = korvelin::openCommandFileOperand(*options.commandFile, errors);
  }
  if (!options.commandFile || commandFile) {
    korvelin::StreamKeyboard keyboard(in);
    korvelin::Console console(keyboard, out, korvelin::Console::Mode::Plain);
    status = korvelin::runProgram(options, console, errors, std::move(commandFile));
  }

  EXPECT_EQ(out.str(), t.output) << "transcript " << source;
  EXPECT_EQ(status, t.exitStatus) << "transcript " << source;
  if (t.errors) {
    EXPECT_EQ(errors.str(), *t.errors) << "transcript " << source;
  } else {
    EXPECT_EQ(errors.str().empty(), status == 0) << "transcript " << source << ": " << errors.str();
  }
  for (const auto& [name, content] : t.expectedFiles) {
    EXPECT_TRUE(fs::exists(name)) << name;
    EXPECT_EQ(readFile(name), content) << "file " << name << " of " << source;
  }
  fs::current_path(home);
  fs::remove_all(work);
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) {
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Transcripts, TranscriptTest, testing::ValuesIn(transcriptNames()),
                         testName);

}  // namespace
