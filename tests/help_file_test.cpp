// The shipped help file: the viewer shows 45 characters of each line and 23 lines a page, and
// the text has to describe every command the surveyor can type.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t kViewerWidth = 45;
constexpr std::size_t kPageLines = 23;  // the lines the viewer shows on a page

std::string shippedHelpText() {
  std::ifstream in(KORVELIN_DATA_DIR "/KORVELIN.HLP", std::ios::binary);
  EXPECT_TRUE(in) << "cannot open " KORVELIN_DATA_DIR "/KORVELIN.HLP";
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos;
       from = end + 2) {
    lines.push_back(text.substr(from, end - from));
  }
  return lines;
}

TEST(HelpFile, EveryLineFitsTheViewerAndEndsWithCarriageReturnLineFeed) {
  const std::string text = shippedHelpText();
  ASSERT_FALSE(text.empty());
  ASSERT_GE(text.size(), 2u);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line has no line end";
  int lineNumber = 0;
  for (std::size_t from = 0; from < text.size();) {
    ++lineNumber;
    const std::size_t end = text.find("\r\n", from);
    ASSERT_NE(end, std::string::npos) << "line " << lineNumber << " has no CR LF";
    const std::string_view line(text.data() + from, end - from);
    EXPECT_LE(line.size(), kViewerWidth) << "line " << lineNumber << ": " << line;
    for (const char c : line) {
      EXPECT_TRUE(c >= ' ' && c <= '~')
          << "line " << lineNumber << " holds the character code " << int(c);
    }
    from = end + 2;
  }
}

TEST(HelpFile, DescribesEveryCommand) {
  const std::vector<std::string_view> mnemonics = {
      "CLR", "ROT", "KWN", "DSC", "COM",  "XCF", "KB",  "DCF",  "RCF",  "TAX",  "DAB",  "ANG",
      "AZM", "DIS", "DSA", "DSD", "TAN",  "PLL", "LZB", "LAD",  "LLN",  "DVL",  "PTS",  "ZBI",
      "ARR", "TOF", "ALI", "AZB", "STOP", "TAJ", "PAJ", "TPR",  "ARE",  "DVA",  "DDF",  "DAF",
      "RDF", "RAF", "HAL", "RTH", "CPA",  "ARC", "CCF", "HELP", "PLOT", "UNDO", "REDO", "IMP",
      "EXP", "DXF", "MAP", "VCV", "SPI",  "NET", "FIT", "RES",  "SCF",  "SCL"};
  ASSERT_EQ(mnemonics.size(), 58u);
  // Each command is described under a heading line that starts with its mnemonic.
  const auto lines = linesOf(shippedHelpText());
  for (const auto mnemonic : mnemonics) {
    const std::string heading = std::string(mnemonic) + " ";
    bool found = false;
    for (const auto& line : lines)
      found = found || line.starts_with(heading);
    EXPECT_TRUE(found) << "no heading line for " << mnemonic;
  }
}

// The page numbers of the contents and of the subject list: the section's heading, its name
// in capitals, stands on that page of the viewer.
TEST(HelpFile, PageReferencesPointAtTheirSections) {
  const auto lines = linesOf(shippedHelpText());
  const std::regex reference(R"(^ *([A-Za-z][A-Za-z ]*[A-Za-z])[. ]+page +([0-9]+)$)");
  int references = 0;
  for (const auto& line : lines) {
    std::smatch m;
    if (!std::regex_match(line, m, reference)) continue;
    ++references;
    std::string heading = m[1];
    for (char& c : heading)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t first = (std::stoul(m[2]) - 1) * kPageLines;
    bool found = false;
    for (std::size_t i = first; i < first + kPageLines && i < lines.size(); ++i)
      found = found || lines[i] == heading;
    EXPECT_TRUE(found) << line << ": no heading " << heading << " on that page";
  }
  EXPECT_GE(references, 20);
}

// A heading: at the start of the line, a first word of capitals ("IMP  IMPORT...", "TAJ,
// continued", "REGISTER REFERENCES").
bool isHeading(const std::string& line) {
  std::size_t n = 0;
  while (n < line.size() && std::isupper(static_cast<unsigned char>(line[n])))
    ++n;
  return n >= 2 && (n == line.size() || line[n] == ' ' || line[n] == ',');
}

// Every page ends where the text breaks: the page's last line is empty, or it ends a sentence
// and the next page begins with an empty line or a heading, so that no page stops inside a
// sentence that goes on at the top of the next.
TEST(HelpFile, PagesEndWhereTheTextBreaks) {
  const auto lines = linesOf(shippedHelpText());
  ASSERT_GT(lines.size(), kPageLines);
  for (std::size_t next = kPageLines; next < lines.size(); next += kPageLines) {
    const std::string& last = lines[next - 1];
    const std::string& first = lines[next];
    if (last.empty()) continue;
    EXPECT_TRUE(last.back() != ',' && (first.empty() || isHeading(first)))
        << "page " << next / kPageLines << " ends with \"" << last << "\", page "
        << next / kPageLines + 1 << " begins with \"" << first << "\"";
  }
}

// The first page tells how to page on, back and out.
TEST(HelpFile, FirstPageTellsTheKeys) {
  const auto lines = linesOf(shippedHelpText());
  std::string page;
  for (std::size_t i = 0; i < kPageLines && i < lines.size(); ++i)
    page += lines[i] + " ";
  EXPECT_NE(page.find("M at the foot of a page"), std::string::npos) << page;
  EXPECT_NE(page.find("B or Page Up"), std::string::npos) << page;
}

}  // namespace
