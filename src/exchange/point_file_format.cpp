/*
 * Turns answers and column headings into column layouts for point files, and layouts back into
 * letters. An answer such as "PENZD" or "PENZD,x" is split at the comma, trimmed, upper-cased and
 * matched against four fixed formats, then its letter positions become column indexes. The same
 * index-to-letter table serves parsing and printing, so the two directions agree. Headings of a
 * file are looked up separately in a synonym table. Unrecognised text gives nullopt throughout;
 * the interactive reader alone decides whether to ask again.
 */
#include "exchange/point_file_format.hpp"

#include <algorithm>
#include <cctype>

#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// A letter's position here is its field's index into PointFileLayout::column, so reordering the
// letters would break both parsing and order().
constexpr std::string_view kLetters = "PNEZD";
// The order matters: the first entry is the default for an empty answer, and nearestFormat
// computes an index, with the long formats at 0 and 1, the short ones at 2 and 3, and north before
// east in each pair.
constexpr std::array<std::string_view, 4> kFormats = {"PNEZD", "PENZD", "PNE", "PEN"};

std::string upperTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  std::string upper(text);
  // The cast to unsigned char is needed because toupper is undefined for negative char values.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

// Sorts the field indexes by column and skips absent fields, which have a negative column. For
// PENZD the columns of P, N, E, Z, D are 0, 2, 1, 3, 4, so N and E swap places in the result.
std::string PointFileLayout::order() const {
  std::array<int, kPointFields> fields{0, 1, 2, 3, 4};
  const auto place = [&](int f) { return column[f] < 0 ? kPointFields : column[f]; };
  std::sort(fields.begin(), fields.end(), [&](int a, int b) { return place(a) < place(b); });
  std::string letters;
  for (const int f : fields) {
    if (column[f] >= 0) letters += kLetters[f];
  }
  return letters;
}

std::optional<PointFileLayout> pointFileFormat(std::string_view answer) {
  std::string upper = upperTrimmed(answer);
  if (upper.empty()) upper = kFormats.front();
  if (std::find(kFormats.begin(), kFormats.end(), upper) == kFormats.end()) return std::nullopt;
  PointFileLayout layout;
  // For PEN this sets P to 0, E to 1 and N to 2, and leaves Z and D at the layout's defaults. The
  // find cannot fail, as each accepted format uses letters of kLetters only.
  for (int k = 0; k < static_cast<int>(upper.size()); ++k)
    layout.column[kLetters.find(upper[k])] = k;
  return layout;
}

// Without a comma the lengths are in the job's foot. With one, exactly one unit letter must
// follow, so "PNE," is refused, while an empty part before the comma still means PNEZD.
std::optional<PointFileChoice> pointFileChoice(std::string_view answer) {
  const std::size_t comma = answer.find(',');
  auto layout = pointFileFormat(answer.substr(0, comma));
  if (!layout) return std::nullopt;
  if (comma == std::string_view::npos) return PointFileChoice{*layout, FileUnit::JobFoot};
  const std::string letter = upperTrimmed(answer.substr(comma + 1));
  if (letter.size() != 1) return std::nullopt;
  const std::optional<FileUnit> unit = fileUnitOf(letter.front());
  if (!unit) return std::nullopt;
  return PointFileChoice{*layout, *unit};
}

// Reads a whole line, since the comma belongs to the answer. A bad line from a command file is
// reported once and returns nullopt, on which IMP and EXP stop; at the keyboard the question
// repeats until the answer is valid.
std::optional<PointFileChoice> readPointFileFormat(Session& s) {
  constexpr std::string_view kQuestion = "FORMAT (PNEZD,PENZD,PNE,PEN)? ";
  if (auto line = s.readCommandFileLine()) {
    s.console.printLine(*line);
    auto choice = pointFileChoice(*line);
    if (!choice) s.invalidData();
    return choice;
  }
  for (;;) {
    if (auto choice = pointFileChoice(s.keyboardLine(kQuestion))) return choice;
    s.console.printLine("?Redo from start");
  }
}

std::string_view PointFileLayout::nearestFormat() const {
  const bool eastFirst = (*this)[PointField::E] < (*this)[PointField::N];
  const bool extras = has(PointField::Z) || has(PointField::D);
  // Either Z or D is enough for a long format. East first without extras gives 2 + 1 = 3, PEN.
  return kFormats[(extras ? 0 : 2) + (eastFirst ? 1 : 0)];
}

std::optional<HeaderColumn> headerColumn(std::string_view name) {
  struct Name {
    std::string_view text;
    HeaderColumn column;
  };
  constexpr auto field = [](PointField f) { return HeaderColumn{HeaderName::Field, f}; };
  constexpr HeaderColumn kDegrees{HeaderName::Degrees, PointField::P};
  // Texts must be in the stripped, upper-case form built below, or they can never match. Latitude
  // and longitude rows also carry PointField::P, so callers must test the HeaderName before using
  // the field.
  static constexpr std::array<Name, 46> kNames = {{
      {"P", field(PointField::P)},
      {"PT", field(PointField::P)},
      {"PNT", field(PointField::P)},
      {"POINT", field(PointField::P)},
      {"POINTID", field(PointField::P)},
      {"POINTNO", field(PointField::P)},
      {"POINTNUMBER", field(PointField::P)},
      {"NUMBER", field(PointField::P)},
      {"NO", field(PointField::P)},
      {"ID", field(PointField::P)},
      {"NAME", field(PointField::P)},
      {"PTNO", field(PointField::P)},
      {"PTNUM", field(PointField::P)},
      {"STATION", field(PointField::P)},
      {"STN", field(PointField::P)},
      {"N", field(PointField::N)},
      {"NORTH", field(PointField::N)},
      {"NORTHING", field(PointField::N)},
      {"Y", field(PointField::N)},
      {"E", field(PointField::E)},
      {"EAST", field(PointField::E)},
      {"EASTING", field(PointField::E)},
      {"X", field(PointField::E)},
      {"Z", field(PointField::Z)},
      {"ELEV", field(PointField::Z)},
      {"ELEVATION", field(PointField::Z)},
      {"H", field(PointField::Z)},
      {"HEIGHT", field(PointField::Z)},
      {"ELEVATION(FT)", field(PointField::Z)},
      {"ELLIPSOIDHEIGHT", field(PointField::Z)},
      {"ORTHOHEIGHT", field(PointField::Z)},
      {"D", field(PointField::D)},
      {"DESC", field(PointField::D)},
      {"DESCRIPTION", field(PointField::D)},
      {"CODE", field(PointField::D)},
      {"CODEDESCRIPTION", field(PointField::D)},
      {"FEATURE", field(PointField::D)},
      {"FEATURECODE", field(PointField::D)},
      {"NOTE", field(PointField::D)},
      {"NOTES", field(PointField::D)},
      {"ATTRIBUTE", field(PointField::D)},
      {"LAT", kDegrees},
      {"LATITUDE", kDegrees},
      {"LON", kDegrees},
      {"LONG", kDegrees},
      {"LONGITUDE", kDegrees},
  }};
  std::string key;
  for (const char c : name) {
    // "Point_No." becomes POINTNO. Parentheses stay, which is why ELEVATION(FT) has its own row.
    if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') continue;
    key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  for (const Name& n : kNames) {
    if (n.text == key) return n.column;
  }
  return std::nullopt;
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
