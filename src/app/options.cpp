/*
 * Turns the argument vector into one CommandLine and builds the texts for usage, help and version.
 * A loop over getopt_long copies each accepted value into the options and leaves at once on help,
 * version or a fault; the operand left after the options becomes the command file. Nothing is
 * printed here: faults come back as a request with a reason, and the texts are returned. The scan
 * works through getopt's process-wide variables (optind, opterr, optarg, optopt), so two scans
 * must not run at the same time.
 */
#include "app/options.hpp"

#include <getopt.h>

#include <charconv>
#include <optional>
#include <string_view>

#include "core/point_store.hpp"
#include "platform/shipped_files.hpp"

namespace korvelin {

namespace {

// Values of the options that have no one-letter form.
enum LongOnly { kPrecision = 256, kNoJournal, kRestore, kPoints, kFoot };

// The null third field makes getopt_long return the fourth, which the switch in parseCommandLine
// tests. Values from 256 up cannot be mistaken for a letter or for ':' and '?'. The row of zeros
// ends the table and must stay last.
constexpr option kOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"precision", required_argument, nullptr, kPrecision},
    {"no-journal", no_argument, nullptr, kNoJournal},
    {"restore", no_argument, nullptr, kRestore},
    {"points", required_argument, nullptr, kPoints},
    {"foot", required_argument, nullptr, kFoot},
    {nullptr, 0, nullptr, 0},
};

// A leading ':' makes getopt_long tell a missing value (':') from an unknown option ('?').
constexpr char kShortOptions[] = ":hV";

// The option as written, without any value given after '='.
std::string writtenOption(const char* arg) {
  const std::string text = arg;
  // Without '=' find gives npos and substr keeps the whole text; "--restore=yes" becomes
  // "--restore".
  return text.substr(0, text.find('='));
}

// The store's highest point as --points gives it: a whole number from 1200 to 9999, in
// digits only.
std::optional<int> storeSize(std::string_view value) {
  int n = 0;
  // from_chars takes no leading blank or '+', and reports an empty or overflowing value as an
  // error. It stops quietly at the first character that is no digit, so the end must be compared
  // as well: "1200x" reads as 1200 but stops one short and is refused.
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), n);
  // A sign reads only as a negative number, out of range.
  if (error != std::errc{} || end != value.data() + value.size() || n < kHighestPoint ||
      n > kLargestHighestPoint) {
    return std::nullopt;
  }
  return n;
}

// Starts from a fresh CommandLine, so options accepted before the fault are not carried into the
// result.
CommandLine usageError(std::string reason) {
  CommandLine line;
  line.request = CommandLine::Request::UsageError;
  line.error = std::move(reason);
  return line;
}

}  // namespace

// The arguments take effect from left to right: a repeated option keeps its last value, and
// "--help --points=5" shows the help where "--points=5 --help" is a usage error. getopt_long also
// accepts a long name cut short while it fits one option, so "--prec=double" works.
CommandLine parseCommandLine(int argc, char* argv[]) {
  CommandLine line;
  opterr = 0;  // the messages are made here
  optind = 0;  // a fresh scan, also when called again
  for (;;) {
    const int c = getopt_long(argc, argv, kShortOptions, kOptions, nullptr);
    if (c == -1) break;
    // When a value stands as an argument of its own, this is the value and not the option; the
    // cases that take a value therefore word their messages without it.
    const std::string written = writtenOption(argv[optind - 1]);
    switch (c) {
      case 'h':
        line.request = CommandLine::Request::Help;
        return line;
      case 'V':
        line.request = CommandLine::Request::Version;
        return line;
      case kPrecision: {
        // optarg is set here, because an option lacking its required value comes back as ':'
        // instead.
        const std::string_view value = optarg;
        if (value == "single") {
          line.options.precision = PrecisionMode::Single;
        } else if (value == "double") {
          line.options.precision = PrecisionMode::Double;
        } else {
          return usageError("invalid precision '" + std::string(value) +
                            "' (choose single or double)");
        }
        break;
      }
      case kPoints: {
        // "--points --restore" takes "--restore" as the value, which is then refused as no number.
        const std::optional<int> n = storeSize(optarg);
        if (!n) {
          return usageError("invalid number of points '" + std::string(optarg) +
                            "' (choose 1200 to 9999)");
        }
        line.options.highestPoint = *n;
        break;
      }
      case kFoot: {
        const std::string_view value = optarg;
        if (value == "international") {
          line.options.usSurveyFoot = false;
        } else if (value == "us-survey") {
          line.options.usSurveyFoot = true;
        } else {
          return usageError("invalid foot '" + std::string(value) +
                            "' (choose international or us-survey)");
        }
        break;
      }
      case kNoJournal:
        line.options.keepJournal = false;
        break;
      case kRestore:
        line.options.restore = true;
        break;
      case ':':
        // Reached only when the option is the last argument, since otherwise the next argument is
        // taken as its value.
        return usageError("option '" + written + "' needs a value");
      default:
        // An option in a cluster of letters is named by its letter; a long option that was
        // recognised (optopt set) was given a value it does not take.
        if (written.rfind("--", 0) != 0) {
          return usageError("unrecognized option '-" + std::string(1, static_cast<char>(optopt)) +
                            "'");
        }
        if (optopt != 0) return usageError("option '" + written + "' takes no value");
        // An ambiguous short form ends here too: "--p" fits both --precision and --points.
        return usageError("unrecognized option '" + written + "'");
    }
  }
  // getopt_long has by now moved the operands behind the options (unless POSIXLY_CORRECT is set),
  // so "JOB.CMD --restore" reads like "--restore JOB.CMD".
  if (optind < argc) line.options.commandFile = argv[optind++];
  if (optind < argc) {
    // Names the first operand too many: with A.CMD B.CMD C.CMD it is B.CMD.
    return usageError("only one command file can be given: '" + std::string(argv[optind]) +
                      "' is one too many");
  }
  return line;
}

std::string_view usageLine() {
  return "usage: korvelin [OPTION]... [COMMAND-FILE]  (korvelin --help lists the options)\n";
}

// The limits 1200 and 9999 are plain text here and in the --points message, while storeSize checks
// the constants; a change of either constant must reach both texts. The same holds for a new row
// in kOptions, which does not appear here by itself.
std::string_view helpText() {
  return "usage: korvelin [OPTION]... [COMMAND-FILE]\n"
         "KORVELIN, a coordinate-geometry calculator for land surveyors.\n"
         "\n"
         "At the keyboard:  korvelin\n"
         "In batch:         korvelin JOB.CMD < answers > report\n"
         "  runs the command file as XCF does; the answers to its questions come from\n"
         "  standard input, and the text of the screen goes to standard output.\n"
         "\n"
         "Options:\n"
         "  -h, --help                     show this help and exit\n"
         "  -V, --version                  show the version, licence and data folder\n"
         "      --precision=single|double  single (the default) or double arithmetic\n"
         "      --points=N                 points 1 to N, N 1200 (the default) to 9999\n"
         "      --foot=international|us-survey  the job's foot, international by default\n"
         "      --no-journal               keep no session journal (KORVELIN.JNL)\n"
         "      --restore                  restore an unfinished session without asking\n"
         "      --                         end of the options\n"
         "\n"
         "Exit status:\n"
         "  0  after STOP or at the end of the input\n"
         "  1  the message file KORVELIN.MSG is missing or altered\n"
         "  2  a usage error, or the command file cannot be opened\n"
         "  3  standard output cannot be written;  128+N  ended by signal N\n"
         "The commands, files and environment: man korvelin, or HELP at OPTION?\n";
}

std::string versionText(std::string_view version,
                        const std::vector<std::filesystem::path>& folders) {
  std::string text = "korvelin " + std::string(version) +
                     "\n"
                     "Licence: GPL-3.0-or-later <https://gnu.org/licenses/gpl.html>\n"
                     "This is free software: you may change and share it. There is NO WARRANTY.\n";
  // The message file alone decides which folder is named. When none holds it, the folders are
  // listed in the order given, to show where it was looked for.
  if (const auto folder = shippedFileFolder(folders, "KORVELIN.MSG")) {
    return text + "Data folder: " + folder->string() + "\n";
  }
  text += "Data folder: none holds KORVELIN.MSG; searched";
  for (const auto& folder : folders) {
    text += ' ';
    text += folder.string();
  }
  return text + "\n";
}

}  // namespace korvelin
