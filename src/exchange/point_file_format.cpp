#include "exchange/point_file_format.hpp"

#include <algorithm>
#include <cctype>

#include "loop/session.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

constexpr std::string_view kLetters = "PNEZD";
constexpr std::array<std::string_view, 4> kFormats = {"PNEZD", "PENZD", "PNE", "PEN"};

std::string upperTrimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  std::string upper(text);
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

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
  for (int k = 0; k < static_cast<int>(upper.size()); ++k)
    layout.column[kLetters.find(upper[k])] = k;
  return layout;
}

std::optional<PointFileLayout> readPointFileFormat(Session& s) {
  constexpr std::string_view kQuestion = "FORMAT (PNEZD,PENZD,PNE,PEN)? ";
  if (auto item = s.readCommandFileItem()) {
    s.console.printLine(*item);
    auto layout = pointFileFormat(*item);
    if (!layout) s.invalidData();
    return layout;
  }
  for (;;) {
    if (auto layout = pointFileFormat(s.keyboardItem(kQuestion))) return layout;
    s.console.printLine("?Redo from start");
  }
}

std::optional<PointField> headerField(std::string_view name) {
  struct Name {
    std::string_view text;
    PointField field;
  };
  static constexpr std::array<Name, 18> kNames = {{
      {"POINT", PointField::P},
      {"PT", PointField::P},
      {"NORTHING", PointField::N},
      {"NORTH", PointField::N},
      {"N", PointField::N},
      {"Y", PointField::N},
      {"EASTING", PointField::E},
      {"EAST", PointField::E},
      {"E", PointField::E},
      {"X", PointField::E},
      {"ELEVATION", PointField::Z},
      {"ELEV", PointField::Z},
      {"Z", PointField::Z},
      {"H", PointField::Z},
      {"DESCRIPTION", PointField::D},
      {"DESC", PointField::D},
      {"D", PointField::D},
      {"CODE", PointField::D},
  }};
  const std::string upper = upperTrimmed(name);
  for (const Name& n : kNames) {
    if (n.text == upper) return n.field;
  }
  return std::nullopt;
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
