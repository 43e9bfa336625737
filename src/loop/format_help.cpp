#include "loop/format_help.hpp"

#include "loop/session.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

namespace {

// The reminder goes on the row above the data prompt, right of what that row already says
// ("OPTION? " and a mnemonic, or "INVALID DATA").
constexpr int kReminderColumn = 14;

// A reminder shows unless the command is a repeat or reads from a command file.
bool remindersShown(const Session& s) {
  return s.loop.repeatIndicator != kRepeatRequested && s.loop.inputSource != InputSource::FILE;
}

// The reminder of the session's format help index, unless the command is a repeat or reads
// from a command file.
void FormatHelpLine(Session& s) {
  if (!remindersShown(s)) return;
  const int index = s.loop.formatHelpIndex;
  if (index < 1 || index > kFormatHelpRows) return;
  Console& c = s.console;
  c.setAttr(Attr::Reverse);
  c.moveTo(c.row() - 1, kReminderColumn);
  c.printLine(FormatHelpTable[index - 1]);
  c.setAttr(Attr::Green);
}

}  // namespace

const std::array<std::string_view, kFormatHelpRows> FormatHelpTable = {
    "NEW ORIGIN",
    "CCW D,M,S",
    "FROM PT1,TO PT2,.....",
    "ANG#(CW),CTR,PT1,PT2,....",
    "ANG#,PT1,PT2,....",
    "DIS#,PT1,PT2,....",
    "PT?,CTR,RAD,PT?,CTR,RAD,1/-1(R/L),1/-1(EXT/INT)",
    "PT1,PT2,DIST(+/- FOR R/L),PT3?,PT4?",
    "PT1,PT?,DIST,QUAD,D,M,S",
    "CTR,PT1,PT?,DIST,D,M,S,1/-1(CW ANG/DEFL)",
    "PT1,PT2,PT3?,DIST(+/-)",
    "CIRC PT1,CTR,CIRC PT2,#ARCS,PT3?,PT4?,PT5?,....",
    "PT1,PT2,#SEGM,PT3?,PT4?,PT5?,...",
    "XSECT PT?,(PT1,PT2),(PT3,PT4)",
    "XSECT PT?,(PT1,QUAD,D,M,S),(PT2,QUAD,D,M,S)",
    "XSECT PT?,(CTR1,RAD),(CTR2,RAD),1/-1(R/L)",
    "XSECT PT?,(CTR,RAD),(PT2,PT3),NEAR PT4",
    "XSECT PT?,(CTR,RAD),(PT2,QUAD,D,M,S),NEAR PT",
    "PT?,FROM PT2,PERP TO (PT3,PT4)",
    "CTR,CIRC PT1,CIRC PT?,DIST(+/-)",
    "MINOR ARC?,CTR,CIRC PT1,CIRC PT2,DIS#?(OPTIONAL)",
    "PT,NORTH,EAST,.....",
    "FROM PT,TO PT",
    "FROM PT,TO PT",
    "FROM ANG#,TO ANG#",
    "FROM DIS#,TO DIS#",
    "REFER TO DOCUMENTATION FOR INPUT",
    "PVI STA,PVI ELEV,G1,G2,L1,L2,INTERVAL",
    "STA,STA,.....",
    "CURVE NO.,BK PT,PI PT,FWD PT,R,LS,PI STA,INTERVAL,FIRST NEW PT",
    "START PT,FIRST NEW PT",
    "1=LINE 2=ARC 3=DELTA 4=CHORD",
    "FILE NAME,FORMAT",
    "FILE NAME,FORMAT,FROM PT,TO PT",
    "FILE NAME",
    "MODE,FROM PT,TO PT,.....",
    "FROM PT,TO PT",
    "NEW PT,PT,D,M,S,PT,D,M,S,.....",
    "GRID SF,ELEV,GEOID HT",
    "FROM PT,TO PT,BASE PT,FACTOR",
};

void showFormatHelp(Session& s, FormatHelp row) {
  if (row == FormatHelp::None) return;
  s.loop.formatHelpIndex = static_cast<int>(row);
  FormatHelpLine(s);
}

void showFollowingFormatHelp(Session& s, FormatHelp row) {
  if (row == FormatHelp::None || !remindersShown(s)) return;
  Console& c = s.console;
  // The entry's row keeps a blank before the reminder's column, or the reminder goes below it.
  if (c.row() == 1 ||
      c.screen().rowText(c.row() - 1).size() >= static_cast<size_t>(kReminderColumn - 1)) {
    c.newLine();
  }
  showFormatHelp(s, row);
}

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
