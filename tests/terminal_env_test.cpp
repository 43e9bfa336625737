// What the terminal can show, from the environment and the real terminal descriptions.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/terminal_env.hpp"

namespace korvelin {
namespace {

// Sets (or, with nullopt, unsets) an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The first of LC_ALL, LC_CTYPE and LANG that is set names the locale; UTF-8 in any of its
// usual spellings gets Unicode (the braille plot), anything else the ASCII preview.
TEST(TerminalTraits, UnicodeFromTheLocaleInEverySpelling) {
  struct Case {
    std::optional<std::string> all, ctype, lang;
    bool unicode;
  };
  const Case cases[] = {
      {"en_US.UTF-8", std::nullopt, std::nullopt, true},
      {"C.utf8", std::nullopt, std::nullopt, true},
      {std::nullopt, "de_DE.utf-8", std::nullopt, true},
      {std::nullopt, std::nullopt, "C.UTF-8", true},
      {std::nullopt, std::nullopt, "en_GB.UTF8", true},
      {"C", std::nullopt, "en_US.UTF-8", false},
      {"POSIX", std::nullopt, std::nullopt, false},
      {std::nullopt, "en_US.ISO-8859-1", "C.UTF-8", false},
      {"", std::nullopt, "C.UTF-8", true},  // an empty variable counts as not set
      {std::nullopt, std::nullopt, std::nullopt, false},
  };
  for (const Case& c : cases) {
    const ScopedVariable all("LC_ALL", c.all);
    const ScopedVariable ctype("LC_CTYPE", c.ctype);
    const ScopedVariable lang("LANG", c.lang);
    EXPECT_EQ(terminalTraits().unicode, c.unicode)
        << c.all.value_or("-") << " " << c.ctype.value_or("-") << " " << c.lang.value_or("-");
  }
}

// Cursor addressing, the alternate screen and colours as the terminfo entries describe them:
// vt100 has neither an alternate screen nor colours, the Linux console colours but no
// alternate screen. NO_COLOR drops the colours whatever the entry says.
TEST(TerminalTraits, CapabilitiesFromTheTerminalDescription) {
  struct Case {
    const char* term;
    std::optional<std::string> noColor;
    bool addressing, alternate, colour;
  };
  const Case cases[] = {
      {"xterm", std::nullopt, true, true, true},
      {"xterm", "1", true, true, false},
      {"vt100", std::nullopt, true, false, false},
      {"linux", std::nullopt, true, false, true},
      {"dumb", std::nullopt, false, false, false},
      {"no-such-terminal", std::nullopt, false, false, false},
  };
  for (const Case& c : cases) {
    const ScopedVariable term("TERM", c.term);
    const ScopedVariable noColor("NO_COLOR", c.noColor);
    const TerminalTraits traits = terminalTraits();
    EXPECT_EQ(traits.cursorAddressing, c.addressing) << c.term;
    EXPECT_EQ(traits.alternateScreen, c.alternate) << c.term;
    EXPECT_EQ(traits.colour, c.colour) << c.term << " NO_COLOR " << c.noColor.value_or("-");
  }
}

}  // namespace
}  // namespace korvelin
