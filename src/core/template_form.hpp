#pragma once

// The grammar of an output template, read once into its pieces, and the writing of a field
// into its slot of a line in the usual case. Both work at compile time as well as at run time,
// so a template known to the compiler can be laid out once, by the compiler (see
// core/fixed_row.hpp), and a template made at run time the same way (core/template.hpp).
//
// Fields: a run of '#' with an optional '.' inside or after it and an optional trailing '-' or
// '+' (numeric); '!' (first character of a text); '\', blanks, '\' (a text cut or padded to the
// field's width). Everything else is copied as it stands.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace korvelin {

enum class PieceKind : std::uint8_t { Literal, Number, FirstChar, Text };

// How the usual case writes a field: a whole number that is not negative below 10000 (or
// 1000) from a table of four (three) positions, any other number, a first character, a text.
enum class SlotForm : std::uint8_t { Whole4, Whole3, Number, FirstChar, Text };

struct FormPiece {
  PieceKind kind = PieceKind::Literal;
  // Where the piece's text starts in the template, and how long it is. A field's slot in the
  // line of the usual case is as long as the field's text, so every piece stands in that line
  // where it stands in the template.
  std::size_t begin = 0;
  std::size_t size = 0;
  int width = 0;          // Number: positions left of the point; Text: field width
  int decimals = 0;       // Number
  bool point = false;     // Number: the field has a decimal point
  char trailingSign = 0;  // Number: '-' or '+' when the field carries a trailing sign
  SlotForm form = SlotForm::Number;
};

// The widest number field written straight from its digits; wider ones, and numbers wider than
// their field, go through the general conversion.
inline constexpr int kFastWidth = 19;

constexpr std::vector<FormPiece> parseForm(std::string_view text) {
  std::vector<FormPiece> pieces;
  const auto at = [&](std::size_t i, char c) { return i < text.size() && text[i] == c; };
  const auto run = [&](std::size_t& i, char c) {
    int n = 0;
    for (; at(i, c); ++i)
      ++n;
    return n;
  };
  const auto field = [](PieceKind kind, std::size_t begin) {
    FormPiece p;
    p.kind = kind;
    p.begin = begin;
    return p;
  };
  std::size_t i = 0;
  const auto literalUpTo = [&](std::size_t end) {
    if (!pieces.empty() && pieces.back().kind == PieceKind::Literal &&
        pieces.back().begin + pieces.back().size == end - 1) {
      ++pieces.back().size;
    } else {
      FormPiece p;
      p.begin = end - 1;
      p.size = 1;
      pieces.push_back(p);
    }
  };
  while (i < text.size()) {
    const char c = text[i];
    if (c == '#' || (c == '.' && at(i + 1, '#'))) {
      FormPiece p = field(PieceKind::Number, i);
      p.width = run(i, '#');
      if (at(i, '.')) {
        ++i;
        p.point = true;
        p.decimals = run(i, '#');
      }
      if (at(i, '-') || at(i, '+')) p.trailingSign = text[i++];
      p.size = static_cast<std::size_t>(p.width + p.decimals) + (p.point ? 1 : 0) +
               (p.trailingSign != 0 ? 1 : 0);
      const bool whole = p.decimals == 0 && p.width > 0 && p.width <= kFastWidth;
      if (whole && p.width >= 4) p.form = SlotForm::Whole4;
      if (whole && p.width == 3) p.form = SlotForm::Whole3;
      pieces.push_back(p);
      continue;
    }
    if (c == '!') {
      FormPiece p = field(PieceKind::FirstChar, i);
      p.size = 1;
      p.form = SlotForm::FirstChar;
      pieces.push_back(p);
      ++i;
      continue;
    }
    if (c == '\\') {
      std::size_t close = i + 1;
      run(close, ' ');
      if (at(close, '\\')) {
        FormPiece p = field(PieceKind::Text, i);
        p.width = static_cast<int>(close - i + 1);
        p.size = static_cast<std::size_t>(p.width);
        p.form = SlotForm::Text;
        pieces.push_back(p);
        i = close + 1;
        continue;
      }
    }
    literalUpTo(++i);
  }
  return pieces;
}

// The image of a field's slot in the usual case: blanks, but for the point and the trailing
// sign a value that is not negative shows. Writes piece.size characters.
constexpr void writeBlankSlot(const FormPiece& piece, char* slot) {
  for (std::size_t k = 0; k < piece.size; ++k)
    slot[k] = ' ';
  if (piece.point) slot[piece.width] = '.';
  if (piece.trailingSign == '+') slot[piece.size - 1] = '+';
}

// The whole numbers below 10000 right-aligned in four positions ("   0" to "9999"), one entry
// after the other.
inline constexpr std::size_t kSmallWholes = 10000;
inline constexpr std::array<char, kSmallWholes* 4> kSmallWholeFields = [] {
  std::array<char, kSmallWholes * 4> fields{};
  fields.fill(' ');
  for (std::size_t v = 0; v < kSmallWholes; ++v) {
    std::size_t rest = v;
    std::size_t k = v * 4 + 3;
    do {
      fields[k--] = static_cast<char>('0' + rest % 10);
      rest /= 10;
    } while (rest != 0);
  }
  return fields;
}();

// Any number in the slot of a numeric field, which holds its blank image; false when the value
// does not fit the field in the usual form (the line is then rendered in general).
bool writeNumberSlot(const FormPiece& field, double value, char* slot);

// A number in a field of form Whole4 or Whole3. A whole number that is not negative rounds half
// away from zero by a comparison: its whole part and the rest are exact in a double.
[[gnu::always_inline]] inline bool writeWholeSlot(const FormPiece& field, double value,
                                                  char* slot) {
  const bool four = field.form == SlotForm::Whole4;
  if (!(value >= 0 && value < (four ? 9999.5 : 999.5))) return writeNumberSlot(field, value, slot);
  auto whole = static_cast<std::uint32_t>(value);
  if (value - static_cast<double>(whole) >= 0.5) ++whole;
  const char* entry = &kSmallWholeFields[static_cast<std::size_t>(whole) * 4];
  if (four) {
    std::memcpy(slot + field.width - 4, entry, 4);
  } else {
    std::memcpy(slot, entry + 1, 3);
  }
  return true;
}

// A text in a field of form FirstChar or Text.
[[gnu::always_inline]] inline void writeTextSlot(const FormPiece& field, std::string_view text,
                                                 char* slot) {
  if (field.form == SlotForm::FirstChar) {
    if (!text.empty()) *slot = text.front();
    return;
  }
  const auto shown = text.substr(0, static_cast<std::size_t>(field.width));
  std::memcpy(slot, shown.data(), shown.size());
}

}  // namespace korvelin
