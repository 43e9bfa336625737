#pragma once

// A session fed from a string of keyboard lines, on a plain console whose screen the test
// can read.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_table.hpp"
#include "app/run.hpp"
#include "loop/program.hpp"
#include "loop/session.hpp"
#include "platform/console.hpp"
#include "platform/keyboard.hpp"

namespace korvelin::testing {

struct SessionFixture {
  explicit SessionFixture(const std::string& keyboardLines = "")
      : in(keyboardLines),
        keyboard(in),
        console(keyboard, out, Console::Mode::Plain),
        session(console) {
    session.loop.commands = commandTable();
  }

  // Everything shown so far: the rows already written and the rows still on the screen.
  std::string screenText() {
    std::string text = out.str();
    for (int r = 1; r <= Screen::kRows; ++r)
      text += console.screen().rowText(r) + "\n";
    return text;
  }

  std::istringstream in;
  std::ostringstream out;
  StreamKeyboard keyboard;
  Console console;
  Session session;
};

// Runs the whole program on the typed lines in plain mode, without the banner, in the given
// precision and with the given store size, expecting it to end with status 0; returns the
// screen text.
inline std::string runSession(const std::string& keyboardLines,
                              PrecisionMode precision = PrecisionMode::Single,
                              int highestPoint = 1200) {
  std::istringstream in(keyboardLines);
  std::ostringstream out;
  {
    StreamKeyboard keyboard(in);
    Console console(keyboard, out, Console::Mode::Plain);
    ProgramOptions options;
    options.showBanner = false;
    options.keepJournal = false;  // runs in the build folder, beside other tests
    options.precision = precision;
    options.highestPoint = highestPoint;
    EXPECT_EQ(runProgramInPrecision(options, console, std::cerr, std::nullopt), 0);
  }
  return out.str();
}

// Runs the whole program, banner and all, on the typed `keys` in plain mode and without a
// journal, its data files looked for in `dirs` only and its message file's total expected to
// be `messageTotal`; returns its status, with the screen and the error text in `screen` and
// `errorText`.
inline int runWithShippedFiles(const std::vector<std::filesystem::path>& dirs, double messageTotal,
                               const std::string& keys, std::string& screen,
                               std::string& errorText) {
  std::istringstream in(keys);
  std::ostringstream out;
  std::ostringstream errors;
  int status = 0;
  {
    StreamKeyboard keyboard(in);
    Console console(keyboard, out, Console::Mode::Plain);
    ProgramOptions options;
    options.shippedFolders = dirs;
    options.expectedMessageTotal = messageTotal;
    options.keepJournal = false;  // runs in the build folder, beside other tests
    status = runProgram(options, console, errors, std::nullopt, commandTable());
  }
  screen = out.str();
  errorText = errors.str();
  return status;
}

}  // namespace korvelin::testing
