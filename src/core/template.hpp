#pragma once

// Output templates: every result line of the calculator is rendered through one; nothing else
// formats numbers (but the plain number form of core/plain_number.hpp).

#include <cstddef>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/template_form.hpp"

namespace korvelin {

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

// An output template such as "PT ### ########.### ! ########.### !", parsed once (the grammar
// is in core/template_form.hpp).
class Template {
 public:
  explicit Template(std::string_view text);

  // Appends the line filled with `args` to `out` (no line end). Raises ArithmeticFault for a
  // number that is not finite; nothing is appended then.
  void render(std::span<const Arg> args, std::string& out) const;
  std::string operator()(std::initializer_list<Arg> args) const;

 private:
  // The usual case: one value for every field, each fitting its field. The line is image_
  // with each field's text written into its slot; false (with `out` as it was) for any other
  // case.
  bool renderUsual(std::span<const Arg> args, std::string& out) const;
  // Any case, a piece at a time: fewer values than fields stop the line at the first field
  // left without one, more start the template again.
  void renderInGeneral(std::span<const Arg> args, std::string& out) const;
  // The field's text in general, at out[at] in the room the pass made (a number that does not
  // fit makes more room for itself); returns where it ends.
  static std::size_t writeField(const FormPiece& field, const Arg& arg, std::string& out,
                                std::size_t at);
  [[gnu::noinline]] static std::size_t writeNumberInGeneral(const FormPiece& field, double value,
                                                            std::string& out, std::size_t at);

  std::vector<FormPiece> pieces_;
  std::vector<FormPiece> fields_;  // the pieces that are fields, in order
  // The line of the usual case: the template with each field's slot blank
  // (core/template_form.hpp); also the room for one pass over the pieces in general.
  std::string image_;
};

}  // namespace korvelin
