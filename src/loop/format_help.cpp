#include "loop/format_help.hpp"

#include "loop/session.hpp"

namespace korvelin::inline KORVELIN_PRECISION_NS {

namespace {

// The reminder goes on the row above the data prompt, right of what that row already says
// ("OPTION? " and a mnemonic, or "INVALID DATA").
constexpr int kReminderColumn = 14;

// The reminder of the session's format help index, unless the command is a repeat or reads
// from a command file.
void FormatHelpLine(Session& s) {
  if (s.loop.repeatIndicator == kRepeatRequested || s.loop.inputSource == InputSource::FILE) {
    return;
  }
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
    "MODE,FROM PT,TO PT,.....",
    "FROM PT,TO PT",
    "NEW PT,PT,D,M,S,PT,D,M,S,.....",
};

void showFormatHelp(Session& s, FormatHelp row) {
  if (row == FormatHelp::None) return;
  s.loop.formatHelpIndex = static_cast<int>(row);
  FormatHelpLine(s);
}

}  // namespace korvelin::inline KORVELIN_PRECISION_NS
