#include "loop/command_table.hpp"

#include "loop/session.hpp"

namespace korvelin {

const std::array<CommandEntry, kCommandCount> CommandTable = {{
    {"CLR", handleClr},
    {"ROT", handleRot},
    {"KWN", handleKwn},
    {"DSC", handleDsc},
    {"COM", handleCom},
    {"XCF", handleXcf},
    {"KB", handleKb},
    {"DCF", handleDcf},
    {"RCF", handleRcf},
    {"TAX", handleTax},
    {"DAB", handleDab},
    {"ANG", handleAng},
    {"AZM", handleAzm},
    {"DIS", handleDis},
    {"DSA", handleDsa},
    {"DSD", handleDsd},
    {"TAN", handleTan},
    {"PLL", handlePll},
    {"LZB", handleLzb},
    {"LAD", handleLad},
    {"LLN", handleLln},
    {"DVL", handleDvl},
    {"PTS", handlePts},
    {"ZBI", handleZbi},
    {"ARR", handleArr},
    {"TOF", handleTof},
    {"ALI", handleAliAzb},
    {"AZB", handleAliAzb},
    {"STOP", handleStop},
    {"TAJ", handleTaj},
    {"PAJ", handlePaj},
    {"TPR", handleTprAre},
    {"ARE", handleTprAre},
    {"DVA", handleDva},
    {"DDF", handleWriteRegisterFile},
    {"DAF", handleWriteRegisterFile},
    {"RDF", handleReadRegisterFile},
    {"RAF", handleReadRegisterFile},
    {"HAL", handleHal},
    {"RTH", handleRth},
    {"CPA", handleCpa},
    {"ARC", handleArc},
    {"CCF", handleCcf},
    {"HELP", handleHelp},
    {"PLOT", handlePlot},
    {"MAP", handleMap},
}};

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
};

const std::array<std::array<std::string_view, 3>, 2> DirectionHeadingTable = {{
    {" AZIM ", "BEARNG", " ANGLE"},
    {" ", " ", "C.C.W"},
}};

const std::array<std::string_view, 3> CurvePointLabelTable = {"P.C.", "P.T.", "CENTER"};

std::optional<int> findCommand(std::string_view mnemonic) {
  for (int k = 0; k < kCommandCount; ++k) {
    if (CommandTable[k].mnemonic == mnemonic) return k + 1;
  }
  return std::nullopt;
}

void FormatHelpLine(Session& s) {
  if (s.loop.repeatIndicator == 2 || s.loop.inputSource == InputSource::FILE) return;
  const int index = s.loop.formatHelpIndex;
  if (index < 1 || index > kFormatHelpRows) return;
  Console& c = s.console;
  c.setAttr(Attr::Reverse);
  c.moveTo(c.row() - 1, 14);
  c.printLine(FormatHelpTable[index - 1]);
  c.setAttr(Attr::Green);
}

}  // namespace korvelin
