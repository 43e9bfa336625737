#pragma once

// A number in fixed notation with a given count of decimals, as the exchange files write it.

#include <array>
#include <charconv>
#include <string>
#include <string_view>

namespace korvelin {

// `value` with `decimals` decimals; a negative value that rounds to zero is written without
// its sign.
inline std::string FixedText(double value, int decimals) {
  // Wide enough for the largest double in full: 309 digits, the point and the decimals.
  std::array<char, 400> text{};
  const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value,
                                          std::chars_format::fixed, decimals);
  std::string_view written(text.data(), error == std::errc{} ? end - text.data() : 0);
  if (written.starts_with('-') && written.find_first_not_of("0.", 1) == std::string_view::npos) {
    written.remove_prefix(1);
  }
  return std::string(written);
}

}  // namespace korvelin
