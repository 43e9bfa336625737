/*
 * Support code for the fuzz targets, which cut raw input into typed lines, play them to a real
 * session and abort the process on the first broken rule. In a checked session, control goes from
 * the scripted keyboard through the console into the command loop, and the point and register
 * stores are scanned between passes. The file helpers work on relative names, so the process must
 * have entered its scratch folder before they run. The number reading here uses none of the
 * program's parsing, so that comparing the two means something.
 */
#include "common/fuzz_support.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/command_table.hpp"
#include "core/errors.hpp"
#include "loop/command_loop.hpp"
#include "platform/console.hpp"
#include "platform/line_reader.hpp"

namespace korvelin::fuzz {

namespace {

// A program that reads this many lines or keys after the end of its input would never stop.
constexpr std::uint64_t kMostReadsAfterEnd = 1000;

}  // namespace

// Aborting instead of throwing means that no catch block around the calling code can swallow a
// finding.
void finding(std::string_view what) {
  std::fprintf(stderr, "\n==korvelin-fuzz== FINDING: %.*s\n", static_cast<int>(what.size()),
               what.data());
  std::fflush(stderr);
  std::abort();
}

std::vector<std::string> splitLines(std::string_view text) {
  // The lines as the keyboard stream reads them.
  std::stringbuf in(std::string(text), std::ios::in);
  LineReader reader(in);
  std::vector<std::string> lines;
  while (reader.next() == LineReader::Next::Line)
    lines.emplace_back(reader.line());
  return lines;
}

void ScriptKeyboard::afterEnd() {
  // Line and key reads share this counter: 1000 reads past the end are answered, and the 1001st
  // aborts.
  if (++readsAfterEnd_ > kMostReadsAfterEnd) {
    finding("the program keeps reading the keyboard after the end of its input (a hang)");
  }
}

std::optional<std::string> ScriptKeyboard::readLine(std::string_view) {
  ++reads_;
  if (next_ == lines_.size()) {
    afterEnd();
    return std::nullopt;
  }
  return lines_[next_++];
}

std::optional<char> ScriptKeyboard::readKey() {
  ++reads_;
  if (next_ == lines_.size()) {
    afterEnd();
    return std::nullopt;
  }
  // A key wait uses up a whole scripted line: "YES" answers 'Y' and the rest is dropped, while an
  // empty line counts as Enter.
  const std::string& line = lines_[next_++];
  return line.empty() ? '\r' : line.front();
}

void enterScratchFolder(const char* tag) {
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  // mkdtemp writes the final name over the X's in place, so the string must be writable, and chdir
  // then uses the changed text.
  std::string pattern = std::string(base) + "/korvelin-" + tag + "-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr || ::chdir(pattern.c_str()) != 0) {
    std::perror("scratch folder");
    std::abort();
  }
}

void emptyScratchFolder() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return;
  // Names are gathered before anything is deleted, because removing entries during a readdir scan
  // leaves it unspecified what the scan still returns.
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      names.emplace_back(entry->d_name);
    }
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    // A folder the session could not have made; only plain files are expected here.
    if (::unlink(name.c_str()) != 0) ::rmdir(name.c_str());
  }
}

bool couldLeaveScratchFolder(std::string_view text) {
  if (text.find("..") != std::string_view::npos) return true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '/') continue;
    // "17,933/" passes with LF, CR LF or the end of the text after it; "A/B" does not, nor does a
    // slash before a lone CR in mid-text.
    const bool lineEnd = i + 1 == text.size() || text[i + 1] == '\n' ||
                         (text[i + 1] == '\r' && (i + 2 == text.size() || text[i + 2] == '\n'));
    if (!lineEnd) return true;
  }
  return false;
}

void checkStores(const Session& s, std::string_view after) {
  for (int p = 0; p <= kHighestPoint; ++p) {
    const Point q = s.points.get(p);
    if (!std::isfinite(q.north) || !std::isfinite(q.east)) {
      finding("point " + std::to_string(p) + " holds a value that is not finite, after " +
              std::string(after));
    }
  }
  for (int r = 0; r <= kHighestRegister; ++r) {
    if (!std::isfinite(s.registers.angle(r)) || !std::isfinite(s.registers.distance(r))) {
      finding("register " + std::to_string(r) + " holds a value that is not finite, after " +
              std::string(after));
    }
  }
}

void writeFile(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

Real referenceNumber(std::string_view text) {
  std::string t;
  for (char c : text) {
    if (c != ' ') t += c;
  }
  std::string number;
  std::size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) number += t[i++];
  std::size_t digits = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    number += t[i++];
    ++digits;
  }
  if (i < t.size() && t[i] == '.') {
    number += t[i++];
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
      number += t[i++];
      ++digits;
    }
  }
  // A bare sign or point gives plain +0, whereas "-0" goes on and keeps its sign, which matters to
  // callers comparing bit for bit.
  if (digits == 0) return 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e')) {
    std::string exponent = "E";
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exponent += t[j++];
    const std::size_t first = j;
    while (j < t.size() && t[j] >= '0' && t[j] <= '9')
      exponent += t[j++];
    // An exponent without digits is dropped whole: "1 2.5E+" reads as 12.5.
    if (j > first) number += exponent;
  }
  if constexpr (kDoublePrecision) {
    return static_cast<Real>(std::strtod(number.c_str(), nullptr));
  } else {
    // Going through double first would round twice and could differ in the last bit.
    return std::strtof(number.c_str(), nullptr);
  }
}

void runCheckedSession(std::vector<std::string> lines) {
  ScriptKeyboard keyboard(std::move(lines));
  std::ostringstream out;
  Console console(keyboard, out, Console::Mode::Plain);
  auto s = std::make_unique<Session>(console);
  s->loop.commands = commandTable();
  // Only ProgramExit ends this loop, and the pass that throws it skips the store check.
  for (int pass = 1;; ++pass) {
    try {
      runCommandPass(*s);
    } catch (const ProgramExit&) {
      break;
    }
    checkStores(*s, "pass " + std::to_string(pass) + " (" + s->loop.currentCommand + ")");
  }
  console.finish();
}

}  // namespace korvelin::fuzz
