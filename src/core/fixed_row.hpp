#pragma once

// A row of a report whose template is known to the compiler: the template is read and its line
// laid out at compile time, so the usual case is one copy of the line and each value written
// straight into its slot, with no look at the template while the program runs. A value that
// does not fit its field in the usual form renders the row through Template, which gives the
// same text for every value.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/template.hpp"
#include "core/template_form.hpp"

namespace korvelin {

// A template's text as a template argument.
template <std::size_t N>
struct FormText {
  std::array<char, N - 1> chars{};
  constexpr FormText(const char (&text)[N]) {  // NOLINT: implicit, so a literal can be given
    std::copy_n(text, N - 1, chars.begin());
  }
  constexpr std::string_view view() const { return std::string_view(chars.data(), N - 1); }
};

template <FormText Text>
class FixedRow {
  static constexpr std::size_t kFields = [] {
    const auto pieces = parseForm(Text.view());
    return static_cast<std::size_t>(
        std::count_if(pieces.begin(), pieces.end(),
                      [](const FormPiece& p) { return p.kind != PieceKind::Literal; }));
  }();
  static constexpr std::size_t kSize = Text.view().size();
  static constexpr std::array<FormPiece, kFields> kFieldPieces = [] {
    std::array<FormPiece, kFields> fields{};
    std::size_t k = 0;
    for (const FormPiece& p : parseForm(Text.view())) {
      if (p.kind != PieceKind::Literal) fields[k++] = p;
    }
    return fields;
  }();
  // The template with each field's slot blank.
  static constexpr std::array<char, kSize> kImage = [] {
    std::array<char, kSize> image{};
    std::copy_n(Text.view().begin(), kSize, image.begin());
    for (const FormPiece& p : kFieldPieces)
      writeBlankSlot(p, image.data() + p.begin);
    return image;
  }();

  template <std::size_t I, typename V>
  static bool write(char* line, const V& value) {
    constexpr const FormPiece& field = kFieldPieces[I];
    char* const at = line + field.begin;
    if constexpr (field.kind == PieceKind::Number) {
      static_assert(std::is_arithmetic_v<V>, "a number field takes a number");
      if constexpr (field.form == SlotForm::Whole4 || field.form == SlotForm::Whole3) {
        return writeWholeSlot(field, static_cast<double>(value), at);
      } else {
        return writeNumberSlot(field, static_cast<double>(value), at);
      }
    } else {
      static_assert(std::is_convertible_v<V, std::string_view>, "a text field takes a text");
      writeTextSlot(field, value, at);
      return true;
    }
  }

 public:
  // Appends the row filled with `values`, one for each field, to `out` (no line end). Raises
  // ArithmeticFault for a number that is not finite; nothing is appended then.
  template <typename... V>
  static void render(std::string& out, const V&... values) {
    static_assert(sizeof...(V) == kFields, "one value for every field");
    const std::size_t start = out.size();
    out.append(kImage.data(), kSize);
    char* const line = out.data() + start;
    const bool usual = [&]<std::size_t... I>(std::index_sequence<I...>) {
      return (write<I>(line, values) && ...);
    }
    (std::index_sequence_for<V...>{});
    if (usual) return;
    out.resize(start);
    static const Template general(Text.view());
    const std::array<Arg, kFields> args = {Arg(values)...};
    general.render(args, out);
  }
};

}  // namespace korvelin
