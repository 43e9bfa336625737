#pragma once

// Output templates: every result line of the calculator is rendered through one; nothing else
// formats numbers (but the plain number form of core/plain_number.hpp).

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/precision.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

// One value handed to a template field: a number or a text.
class Arg {
 public:
  Arg(double v) : number_(v) {}  // NOLINT: implicit on purpose, templates take mixed lists
  Arg(float v) : number_(v) {}   // NOLINT
  Arg(int v) : number_(v) {}     // NOLINT
  Arg(std::string_view s) : text_(s), isText_(true) {}  // NOLINT
  Arg(const char* s) : text_(s), isText_(true) {}       // NOLINT
  Arg(char c) = delete;  // a letter is passed as a one-character string

  bool isText() const { return isText_; }
  double number() const { return number_; }
  std::string_view text() const { return text_; }

 private:
  double number_ = 0;
  std::string_view text_;
  bool isText_ = false;
};

// An output template such as "PT ### ########.### ! ########.### !", parsed once.
// Fields: a run of '#' with an optional '.' inside or after it and an optional trailing
// '-' or '+' (numeric); '!' (first character of a text); '\', blanks, '\' (a text cut or
// padded to the field's width). Everything else is copied as it stands.
class Template {
 public:
  explicit Template(std::string_view text);

  // Appends the line filled with `args` to `out` (no line end). Raises ArithmeticFault for a
  // number that is not finite; nothing is appended then.
  void render(std::span<const Arg> args, std::string& out) const;
  std::string operator()(std::initializer_list<Arg> args) const;

 private:
  // How the usual case writes a field: a whole number that is not negative below 10000 (or
  // 1000) from a table of four (three) positions, any other number, a first character, a text.
  enum class SlotForm : std::uint8_t { Whole4, Whole3, Number, FirstChar, Text };
  // A field's place in the line of the usual case, where every number fits its field.
  struct Slot {
    std::uint32_t offset;  // where its text starts in image_
    SlotForm form;
    std::uint32_t piece;  // the field's piece
  };
  enum class Kind : std::uint8_t { Literal, Number, FirstChar, Text };
  struct Piece {
    Kind kind;
    std::string literal;          // Literal: its text, padded with kShortLiteral blanks
    std::size_t literalSize = 0;  // Literal: the length of its text
    int width = 0;                // Number: positions left of the point; Text: field width
    int decimals = 0;             // Number
    bool point = false;           // Number: the field has a decimal point
    char trailingSign = 0;        // Number: '-' or '+' when the field carries a trailing sign
    bool whole = false;           // Number: no places, and at most 19 positions
  };
  // A literal up to this long is copied in one piece of this size.
  static constexpr std::size_t kShortLiteral = 16;
  // The room a numeric field's text takes in the usual case, written straight from its digits.
  static std::size_t numberRoom(const Piece& field);
  // Write the field's text at out[at], in the room render() made, and return where it ends.
  [[gnu::noinline]] static std::size_t writeNumber(const Piece& field, double value,
                                                   std::string& out, std::size_t at);
  // The rest: through the general conversion into a buffer of its own, making room for itself.
  [[gnu::noinline]] static std::size_t writeNumberInGeneral(const Piece& field, double value,
                                                            std::string& out, std::size_t at);
  static std::size_t writeField(const Piece& field, const Arg& arg, std::string& out,
                                std::size_t at);
  // The usual case: one value for every field, each fitting its field. The line is image_
  // with each field's text written into its slot; false (with `out` as it was) for any other
  // case.
  bool renderUsual(std::span<const Arg> args, std::string& out) const;
  // Writes the field's text into its slot, which holds blanks; false when the value does not
  // fit it in the usual form (the line is then rendered in general).
  bool writeSlot(const Slot& slot, const Arg& arg, char* at) const;
  static bool writeNumberSlot(const Piece& field, double value, char* slot);
  // Any case, a piece at a time.
  void renderInGeneral(std::span<const Arg> args, std::string& out) const;

  std::vector<Piece> pieces_;
  std::vector<Slot> slots_;
  // The line of the usual case with its fields blank, but for the point and the trailing
  // sign a value that is not negative shows.
  std::string image_;
  bool hasFields_ = false;
  std::size_t passRoom_ = 0;  // room for one pass over the pieces in the usual case
};

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
