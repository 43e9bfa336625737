// Transcript tests: each file under tests/transcripts is a session as it runs in plain mode:
// the typed lines, each followed by the screen rows it produces, with any files the session
// reads or writes.
//
// The lines before the first section are a comment (what the transcript shows, the hand
// computations). Sections, each opened by a line starting with "=== ":
//   === args NAME        the command-line argument (a command file to run)
//   === banner           show the start-up banner with the shipped message file
//   === foot FOOT        the job's foot, "international" (the default) or "us-survey"
//   === file NAME        a file created before the run, lines ended with CR LF
//   === file-lf NAME     the same, lines ended with LF only
//   === session          the session (below)
//   === expect-file NAME the expected bytes of a file after the run (CR LF line ends)
//   === exit N           the expected exit status (default 0)
//   === errors           the expected standard-error text (default: empty when the status
//                        is 0, a message otherwise)
//
// The lines of the session section:
//   > TEXT   a line typed at a prompt: TEXT exactly, from the third character on; ">" alone
//            is an empty line (Enter)
//   >> TEXT  a line read by a key wait: the key is its first character, an empty line (">>"
//            alone) is Enter; nothing is echoed
//   # TEXT   a comment; "#" alone is an empty comment line
//   |TEXT    the screen row TEXT: the form of a row that starts with ">", "#", "|" or "==="
//   other    a screen row, exactly (an empty line is an empty row)
// A typed line stands before the row the cursor was on when the program read it (the row of
// its prompt and echo), so the rows after it, up to the next typed line, are the rows it
// produced. Lines the program never read stand after the last row.
//
// Every transcript runs in both precisions: the single-precision test executable runs it in
// single precision, the double-precision one as --precision=double does. Where the two differ
// (more digits carried, the letters of a due course, a value one precision can hold and the
// other cannot), the lines of one precision only are marked, in any section, and the lines
// without a mark hold for both:
//   single|LINE  LINE, as it would stand unmarked, in single precision only
//   double|LINE  the same in double precision only
// so that a difference is written once, as a pair of marked lines in place of the shared one:
//   single|   7      6  100000.008       53   7  48       N  53   7  48 E
//   double|   7      6  100000.005       53   7  48       N  53   7  48 E
// A screen row that itself starts with "single|" or "double|" is written after "|".
//
// A failure names the first line of the session that differs, its line number in the file
// and the typed line it follows. With KORVELIN_REWRITE_TRANSCRIPTS=1 in the environment each
// transcript run is rewritten from the program's run (session rows, typed lines, expected
// files and exit status; the comments kept beside the same steps), for review with git diff.
// A rewrite replaces the lines of its own precision and keeps the other precision's: the lines
// the two share stay unmarked and the rest are marked. After a change that shows in both
// precisions, rewrite with both executables, one after the other (a transcript rewritten by
// the single one has the new lines marked single| until the double one rewrites it too).
// Never set it in CI.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.hpp"
#include "core/errors.hpp"
#include "loop/program.hpp"
#include "message_total.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"
#include "scratch_folder.hpp"

namespace fs = std::filesystem;

namespace {

// ---- The file ---------------------------------------------------------------------------

struct Section {
  std::string kind;
  std::string name;
  int headerLine = 0;  // line number of the "=== " line
  std::vector<std::string> body;
  std::vector<int> lineNumbers;  // of each line of the body
};

struct TranscriptFile {
  std::vector<std::string> comment;  // the lines before the first section
  std::vector<Section> sections;
};

TranscriptFile readTranscriptFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  TranscriptFile t;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.rfind("=== ", 0) == 0) {
      std::istringstream words(line.substr(4));
      Section s;
      words >> s.kind;
      std::getline(words >> std::ws, s.name);
      s.headerLine = number;
      t.sections.push_back(std::move(s));
    } else if (t.sections.empty()) {
      t.comment.push_back(line);
    } else {
      t.sections.back().body.push_back(line);
      t.sections.back().lineNumbers.push_back(number);
    }
  }
  return t;
}

// ---- The two precisions ------------------------------------------------------------------

// The precision of this test executable, the one its transcripts run in, and the other one.
constexpr std::string_view kOwnMark = korvelin::kDoublePrecision ? "double|" : "single|";
constexpr std::string_view kOtherMark = korvelin::kDoublePrecision ? "single|" : "double|";

bool isMarked(std::string_view line) {
  return line.starts_with("single|") || line.starts_with("double|");
}

// The lines of a body that hold in the precision of `mark`: the unmarked ones, and those
// marked with it, without their mark.
std::vector<std::string> viewOf(const std::vector<std::string>& body, std::string_view mark,
                                std::vector<int>* lineNumbers = nullptr) {
  std::vector<std::string> view;
  std::vector<int> numbers;
  for (size_t i = 0; i < body.size(); ++i) {
    if (!isMarked(body[i])) {
      view.push_back(body[i]);
    } else if (body[i].starts_with(mark)) {
      view.push_back(body[i].substr(mark.size()));
    } else {
      continue;
    }
    if (lineNumbers) numbers.push_back((*lineNumbers)[i]);
  }
  if (lineNumbers) *lineNumbers = std::move(numbers);
  return view;
}

// The transcript as it holds in this executable's precision.
TranscriptFile ownView(TranscriptFile t) {
  for (auto& s : t.sections)
    s.body = viewOf(s.body, kOwnMark, &s.lineNumbers);
  return t;
}

// One body for both precisions from this precision's new lines and the other precision's
// view: the lines the two share once and unmarked (the longest common sequence), each
// difference as the lines of single precision, then those of double precision, marked. A
// line of its own for which `shared` holds (a comment) is never matched and stays unmarked.
std::vector<std::string> mergeViews(const std::vector<std::string>& own,
                                    const std::vector<bool>& shared,
                                    const std::vector<std::string>& other) {
  const size_t n = own.size();
  const size_t m = other.size();
  // common[i][j]: the length of the longest common sequence of own[i..] and other[j..].
  std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
  auto matches = [&](size_t i, size_t j) { return !shared[i] && own[i] == other[j]; };
  for (size_t i = n; i-- > 0;) {
    for (size_t j = m; j-- > 0;) {
      common[i][j] =
          matches(i, j) ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
  }
  std::vector<std::string> merged;
  std::vector<std::string> ownLines;    // of the difference under way, marked or shared
  std::vector<std::string> otherLines;  // the same, marked
  auto flush = [&] {
    auto& singleLines = korvelin::kDoublePrecision ? otherLines : ownLines;
    auto& doubleLines = korvelin::kDoublePrecision ? ownLines : otherLines;
    merged.insert(merged.end(), singleLines.begin(), singleLines.end());
    merged.insert(merged.end(), doubleLines.begin(), doubleLines.end());
    ownLines.clear();
    otherLines.clear();
  };
  size_t i = 0;
  size_t j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && matches(i, j) && common[i][j] == common[i + 1][j + 1] + 1) {
      flush();
      merged.push_back(own[i]);
      ++i;
      ++j;
    } else if (i < n && (j == m || shared[i] || common[i + 1][j] >= common[i][j + 1])) {
      ownLines.push_back(shared[i] ? own[i] : std::string(kOwnMark) + own[i]);
      ++i;
    } else {
      otherLines.push_back(std::string(kOtherMark) + other[j]);
      ++j;
    }
  }
  flush();
  return merged;
}

std::string joinLines(const std::vector<std::string>& lines, std::string_view lineEnd) {
  std::string text;
  for (const auto& l : lines)
    text.append(l).append(lineEnd);
  return text;
}

// ---- The session section ----------------------------------------------------------------

enum class Kind { Row, TypedLine, KeyPress, Comment };

struct SessionLine {
  Kind kind = Kind::Row;
  std::string text;
  int line = 0;  // in the transcript file; 0 for a line of the program's run
  bool operator==(const SessionLine& o) const { return kind == o.kind && text == o.text; }
};

bool isTyped(const SessionLine& l) { return l.kind == Kind::TypedLine || l.kind == Kind::KeyPress; }

std::optional<SessionLine> readSessionLine(const std::string& raw, int line) {
  auto after = [&](std::string_view mark) -> std::optional<std::string> {
    if (raw == mark) return std::string();
    if (raw.rfind(std::string(mark) + " ", 0) == 0) return raw.substr(mark.size() + 1);
    return std::nullopt;
  };
  if (auto text = after(">>")) return SessionLine{Kind::KeyPress, *text, line};
  if (auto text = after(">")) return SessionLine{Kind::TypedLine, *text, line};
  if (auto text = after("#")) return SessionLine{Kind::Comment, *text, line};
  if (!raw.empty() && (raw[0] == '>' || raw[0] == '#')) return std::nullopt;
  if (!raw.empty() && raw[0] == '|') return SessionLine{Kind::Row, raw.substr(1), line};
  return SessionLine{Kind::Row, raw, line};
}

std::string writeSessionLine(const SessionLine& l) {
  auto marked = [&](std::string_view mark) {
    return l.text.empty() ? std::string(mark) : std::string(mark) + " " + l.text;
  };
  switch (l.kind) {
    case Kind::TypedLine:
      return marked(">");
    case Kind::KeyPress:
      return marked(">>");
    case Kind::Comment:
      return marked("#");
    case Kind::Row:
      break;
  }
  const bool escaped =
      !l.text.empty() && (l.text[0] == '>' || l.text[0] == '#' || l.text[0] == '|' ||
                          l.text.rfind("===", 0) == 0 || isMarked(l.text));
  return escaped ? "|" + l.text : l.text;
}

// ---- The run ----------------------------------------------------------------------------

// The typed lines of the session, recording for each line read where the output stood: the
// bytes written so far and the cursor's row.
class RecordingKeyboard final : public korvelin::Keyboard {
 public:
  struct Read {
    Kind kind;
    std::streamoff written;
    int row;
  };

  RecordingKeyboard(const std::vector<std::string>& lines, std::ostringstream& out)
      : lines_(lines), out_(out) {}
  void watch(const korvelin::Console& console) { console_ = &console; }

  std::optional<std::string> readLine(std::string_view) override {
    if (next_ == lines_.size()) return std::nullopt;
    record(Kind::TypedLine);
    return lines_[next_++];
  }
  std::optional<char> readKey() override {
    if (next_ == lines_.size()) return std::nullopt;
    record(Kind::KeyPress);
    const std::string& line = lines_[next_++];
    return line.empty() ? '\r' : line.front();
  }
  bool echoes() const override { return false; }

  const std::vector<Read>& reads() const { return reads_; }

 private:
  void record(Kind kind) {
    reads_.push_back(Read{kind, static_cast<std::streamoff>(out_.tellp()), console_->row()});
  }

  const std::vector<std::string>& lines_;
  std::ostringstream& out_;
  const korvelin::Console* console_ = nullptr;
  size_t next_ = 0;
  std::vector<Read> reads_;
};

struct SessionRun {
  std::vector<SessionLine> session;
  int status = 0;
  std::string errors;  // the standard-error text
};

// The session as the program ran it: its rows, each typed line before the row the cursor
// was on when it was read.
std::vector<SessionLine> interleave(const std::string& output,
                                    const std::vector<RecordingKeyboard::Read>& reads,
                                    const std::vector<SessionLine>& typed) {
  std::vector<std::string> rows;
  std::vector<size_t> rowStarts;
  for (size_t at = 0; at < output.size();) {
    const size_t end = std::min(output.find('\n', at), output.size());
    rowStarts.push_back(at);
    rows.push_back(output.substr(at, end - at));
    at = end + 1;
  }
  std::vector<SessionLine> session;
  size_t row = 0;
  size_t previous = 0;
  for (size_t k = 0; k < typed.size(); ++k) {
    size_t before = rows.size();  // a line never read stands after the last row
    if (k < reads.size()) {
      const auto written = static_cast<size_t>(reads[k].written);
      const size_t finished = static_cast<size_t>(
          std::lower_bound(rowStarts.begin(), rowStarts.end(), written) - rowStarts.begin());
      before = std::clamp(finished + static_cast<size_t>(reads[k].row) - 1, previous, rows.size());
    }
    previous = before;
    for (; row < before; ++row)
      session.push_back(SessionLine{Kind::Row, rows[row]});
    session.push_back(SessionLine{k < reads.size() ? reads[k].kind : typed[k].kind, typed[k].text});
  }
  for (; row < rows.size(); ++row)
    session.push_back(SessionLine{Kind::Row, rows[row]});
  return session;
}

SessionRun runSession(const TranscriptFile& t, const std::vector<SessionLine>& expected) {
  std::vector<SessionLine> typed;
  std::vector<std::string> lines;
  for (const auto& l : expected) {
    if (!isTyped(l)) continue;
    typed.push_back(l);
    lines.push_back(l.text);
  }
  korvelin::ProgramOptions options;
  options.showBanner = false;
  options.precision = korvelin::kDoublePrecision ? korvelin::PrecisionMode::Double
                                                 : korvelin::PrecisionMode::Single;
  for (const auto& s : t.sections) {
    if (s.kind == "args" && !options.commandFile) options.commandFile = s.name;
    if (s.kind == "banner") options.showBanner = true;
    if (s.kind == "foot") {
      EXPECT_TRUE(s.name == "international" || s.name == "us-survey") << "foot " << s.name;
      options.usSurveyFoot = s.name == "us-survey";
    }
  }
  options.shippedFolders = {".", KORVELIN_DATA_DIR};
  options.expectedMessageTotal = korvelin::kMessageFileTotal;

  std::ostringstream out;
  std::ostringstream errors;
  RecordingKeyboard keyboard(lines, out);
  SessionRun run;
  run.status = korvelin::kExitUsage;
  // As the program does: a command file named on the command line is opened before anything
  // is shown.
  std::optional<korvelin::CommandFile> commandFile;
  if (options.commandFile) {
    commandFile = korvelin::openCommandFileOperand(*options.commandFile, errors);
  }
  if (!options.commandFile || commandFile) {
    korvelin::Console console(keyboard, out, korvelin::Console::Mode::Plain);
    keyboard.watch(console);
    run.status = korvelin::runProgramInPrecision(options, console, errors, std::move(commandFile));
  }
  run.errors = errors.str();
  const std::string output = out.str();
  if (!output.empty() && output.back() != '\n') ADD_FAILURE() << "the output ends inside a row";
  run.session = interleave(output, keyboard.reads(), typed);
  return run;
}

// ---- Comparing and rewriting --------------------------------------------------------------

// The first line where the session differs, told as the reader finds it in the file.
std::optional<std::string> firstDifference(const fs::path& source, const Section& section,
                                           const std::vector<SessionLine>& expected,
                                           const std::vector<SessionLine>& actual) {
  std::vector<const SessionLine*> want;
  for (const auto& l : expected) {
    if (l.kind != Kind::Comment) want.push_back(&l);
  }
  const SessionLine* step = nullptr;
  int stepNumber = 0;
  for (size_t i = 0; i < std::max(want.size(), actual.size()); ++i) {
    if (i < want.size() && i < actual.size() && *want[i] == actual[i]) {
      if (isTyped(actual[i])) {
        step = want[i];
        ++stepNumber;
      }
      continue;
    }
    const int line = i < want.size()               ? want[i]->line
                     : section.lineNumbers.empty() ? section.headerLine + 1
                                                   : section.lineNumbers.back() + 1;
    std::ostringstream m;
    m << source.string() << ":" << line << ": the session differs ";
    if (step) {
      m << "in step " << stepNumber << ", after the typed line \"" << step->text << "\" of line "
        << step->line;
    } else {
      m << "before the first typed line";
    }
    m << "\n  expected: "
      << (i < want.size() ? "\"" + writeSessionLine(*want[i]) + "\"" : "the end of the session")
      << "\n  actual:   "
      << (i < actual.size() ? "\"" + writeSessionLine(actual[i]) + "\"" : "the end of the session");
    return m.str();
  }
  return std::nullopt;
}

// The program's session with the transcript's comments put back beside the same steps: a
// comment that stood before a typed line stays before it; one among the rows of a step stays
// after as many rows of that step, or at the end of the step if it now has fewer.
std::vector<SessionLine> withComments(const std::vector<SessionLine>& expected,
                                      const std::vector<SessionLine>& actual) {
  struct Block {
    std::vector<SessionLine> lines;
    int step;
    int rows;          // rows of the step before it
    bool beforeTyped;  // it stood right before the step's next typed line
  };
  std::deque<Block> blocks;
  int step = 0;
  int rows = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    const SessionLine& l = expected[i];
    if (l.kind == Kind::Comment) {
      if (i == 0 || expected[i - 1].kind != Kind::Comment)
        blocks.push_back({{}, step, rows, false});
      blocks.back().lines.push_back(l);
      if (i + 1 < expected.size() && isTyped(expected[i + 1])) blocks.back().beforeTyped = true;
      continue;
    }
    if (isTyped(l)) {
      ++step;
      rows = 0;
    } else {
      ++rows;
    }
  }
  std::vector<SessionLine> merged;
  auto flush = [&](auto due) {
    while (!blocks.empty() && due(blocks.front())) {
      merged.insert(merged.end(), blocks.front().lines.begin(), blocks.front().lines.end());
      blocks.pop_front();
    }
  };
  step = 0;
  rows = 0;
  for (const auto& l : actual) {
    if (isTyped(l)) {
      flush([&](const Block& b) { return b.step <= step; });
      ++step;
      rows = 0;
    } else {
      flush([&](const Block& b) {
        return b.step < step || (b.step == step && !b.beforeTyped && b.rows <= rows);
      });
      ++rows;
    }
    merged.push_back(l);
  }
  flush([](const Block&) { return true; });
  return merged;
}

// A file's bytes as CR LF lines, where they can be written so.
std::optional<std::vector<std::string>> crLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) return std::nullopt;
    lines.push_back(bytes.substr(at, end - at));
    if (lines.back().find_first_of("\r\n") != std::string::npos) return std::nullopt;
    at = end + 2;
  }
  return lines;
}

void rewrite(const fs::path& source, TranscriptFile t, const SessionRun& run,
             const std::vector<SessionLine>& expected) {
  bool hasExit = false;
  for (auto& s : t.sections) {
    if (s.kind == "session") {
      std::vector<std::string> own;
      std::vector<bool> comments;
      for (const auto& l : withComments(expected, run.session)) {
        own.push_back(writeSessionLine(l));
        comments.push_back(l.kind == Kind::Comment);
      }
      std::vector<std::string> other;
      for (auto& line : viewOf(s.body, kOtherMark)) {
        const auto l = readSessionLine(line, 0);
        if (!l || l->kind != Kind::Comment) other.push_back(std::move(line));
      }
      s.body = mergeViews(own, comments, other);
    } else if (s.kind == "expect-file") {
      std::ifstream in(s.name, std::ios::binary);
      std::ostringstream bytes;
      bytes << in.rdbuf();
      if (auto lines = crLfLines(bytes.str()); in && lines) {
        s.body =
            mergeViews(*lines, std::vector<bool>(lines->size(), false), viewOf(s.body, kOtherMark));
      } else {
        ADD_FAILURE() << source << ": file " << s.name << " missing or not CR LF lines; kept";
      }
    } else if (s.kind == "exit") {
      s.name = std::to_string(run.status);
      hasExit = true;
    }
  }
  if (!hasExit && run.status != 0) {
    t.sections.push_back(Section{"exit", std::to_string(run.status), 0, {}, {}});
  }
  std::ofstream out(source, std::ios::binary);
  out << joinLines(t.comment, "\n");
  for (const auto& s : t.sections) {
    out << "=== " << s.kind << (s.name.empty() ? "" : " " + s.name) << "\n"
        << joinLines(s.body, "\n");
  }
}

// ---- The test ---------------------------------------------------------------------------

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

bool rewriteRequested() {
  const char* value = std::getenv("KORVELIN_REWRITE_TRANSCRIPTS");
  return value && std::string_view(value) == "1";
}

class TranscriptTest : public testing::TestWithParam<std::string> {};

TEST_P(TranscriptTest, ScreenMatches) {
  const fs::path source = fs::path(KORVELIN_TRANSCRIPT_DIR) / GetParam();
  const TranscriptFile file = readTranscriptFile(source);
  const TranscriptFile t = ownView(file);

  const Section* session = nullptr;
  std::vector<SessionLine> expected;
  int exitStatus = 0;
  std::optional<std::string> expectedErrors;
  for (const auto& s : t.sections) {
    if (s.kind == "session") {
      ASSERT_EQ(session, nullptr) << source << ":" << s.headerLine << ": a second session";
      session = &s;
      for (size_t i = 0; i < s.body.size(); ++i) {
        const int line = s.lineNumbers[i];
        auto l = readSessionLine(s.body[i], line);
        ASSERT_TRUE(l) << source << ":" << line << ": a line starting with \">\" or \"#\" that "
                       << "is neither a typed line nor a comment (write a row as \"|" << s.body[i]
                       << "\")";
        expected.push_back(std::move(*l));
      }
    } else if (s.kind == "exit") {
      exitStatus = std::stoi(s.name);
    } else if (s.kind == "errors") {
      expectedErrors = joinLines(s.body, "\n");
    } else if (s.kind == "input" || s.kind == "output") {
      FAIL() << source << ":" << s.headerLine << ": a section of the old form (=== " << s.kind
             << "); convert the file to a session section";
    } else if (s.kind != "args" && s.kind != "banner" && s.kind != "foot" && s.kind != "file" &&
               s.kind != "file-lf" && s.kind != "expect-file") {
      FAIL() << source << ":" << s.headerLine << ": unknown section " << s.kind;
    }
  }
  ASSERT_NE(session, nullptr) << source << ": no session section";

  const korvelin::testing::CurrentScratchFolder work;
  for (const auto& s : t.sections) {
    if (s.kind == "file" || s.kind == "file-lf") {
      std::ofstream(s.name, std::ios::binary)
          << joinLines(s.body, s.kind == "file" ? "\r\n" : "\n");
    }
  }

  const SessionRun run = runSession(t, expected);
  if (auto difference = firstDifference(source, *session, expected, run.session)) {
    ADD_FAILURE() << *difference;
  }
  EXPECT_EQ(run.status, exitStatus) << source << ": exit status";
  if (expectedErrors) {
    EXPECT_EQ(run.errors, *expectedErrors) << source << ": standard error";
  } else {
    EXPECT_EQ(run.errors.empty(), run.status == 0) << source << ": standard error: " << run.errors;
  }
  for (const auto& s : t.sections) {
    if (s.kind != "expect-file") continue;
    EXPECT_TRUE(fs::exists(s.name)) << source << ":" << s.headerLine << ": no file " << s.name;
    EXPECT_EQ(readFile(s.name), joinLines(s.body, "\r\n"))
        << source << ":" << s.headerLine << ": file " << s.name;
  }
  if (rewriteRequested()) rewrite(source, file, run, expected);
}

std::string testName(const testing::TestParamInfo<std::string>& info) {
  std::string name;
  for (char c : info.param) {
    name.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
  }
  return name;
}

// A body merged from this precision's lines and the other's gives each precision its own
// lines back, shares what they have in common and marks only the differences, the single
// lines of each before the double ones; a comment of its own stays unmarked.
TEST(TranscriptViews, MergedBodyGivesEachPrecisionItsLines) {
  struct Case {
    std::vector<std::string> own, other;
    std::size_t marked;  // lines of the merged body with a mark
  };
  const std::vector<Case> cases = {
      {{"a", "b", "c"}, {"a", "b", "c"}, 0}, {{"a", "b", "c"}, {"a", "x", "c"}, 2},
      {{"a", "b"}, {"a", "b", "y", "z"}, 2}, {{}, {"a"}, 1},
      {{"a", "b", "a"}, {"b", "a", "b"}, 2},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> merged =
        mergeViews(c.own, std::vector<bool>(c.own.size(), false), c.other);
    EXPECT_EQ(viewOf(merged, kOwnMark), c.own);
    EXPECT_EQ(viewOf(merged, kOtherMark), c.other);
    EXPECT_EQ(static_cast<std::size_t>(std::count_if(merged.begin(), merged.end(), isMarked)),
              c.marked);
  }
  const std::vector<std::string> merged =
      mergeViews({"# note", "a", "b", "c"}, {true, false, false, false}, {"a", "x", "c"});
  const std::string b = korvelin::kDoublePrecision ? "double|b" : "single|b";
  const std::string x = korvelin::kDoublePrecision ? "single|x" : "double|x";
  const std::vector<std::string> singleFirst =
      korvelin::kDoublePrecision ? std::vector<std::string>{"# note", "a", x, b, "c"}
                                 : std::vector<std::string>{"# note", "a", b, x, "c"};
  EXPECT_EQ(merged, singleFirst);
}

INSTANTIATE_TEST_SUITE_P(Transcripts, TranscriptTest, testing::ValuesIn(transcriptNames()),
                         testName);

}  // namespace
