#pragma once

// The command handlers of the CommandTable. Each reads its own data and prints its own
// results; each lives with the subsystem it belongs to.

namespace korvelin {

class Session;

using Handler = void (*)(Session&);

// Point store (points/)
void handleClr(Session& s);
void handleKwn(Session& s);
void handleDsc(Session& s);
void handleDcf(Session& s);
void handleRcf(Session& s);
void handleTax(Session& s);
void handleRot(Session& s);

// Input sources and command files (loop/)
void handleCom(Session& s);
void handleXcf(Session& s);
void handleKb(Session& s);
void handleCcf(Session& s);
void handleStop(Session& s);

// Elementary coordinate geometry (cogo/)
void handleDab(Session& s);
void handleAng(Session& s);
void handleAzm(Session& s);
void handleDis(Session& s);
void handleDsa(Session& s);
void handleDsd(Session& s);
void handleLzb(Session& s);
void handleLad(Session& s);
void handlePll(Session& s);
void handleLln(Session& s);
void handleDvl(Session& s);
void handleTof(Session& s);
void handleWriteRegisterFile(Session& s);  // DDF and DAF
void handleReadRegisterFile(Session& s);   // RDF and RAF

// Intersections and arcs (cogo/)
void handlePts(Session& s);
void handleZbi(Session& s);
void handleArr(Session& s);
void handleAliAzb(Session& s);  // ALI and AZB
void handleTan(Session& s);
void handleCpa(Session& s);
void handleArc(Session& s);
void handleDva(Session& s);

// Traverse and area (traverse/)
void handleTaj(Session& s);
void handlePaj(Session& s);
void handleTprAre(Session& s);  // TPR and ARE

// Horizontal curves (curves/)
void handleHal(Session& s);

// Tools (tools/)
void handleRth(Session& s);
void handleHelp(Session& s);
void handlePlot(Session& s);

// Deed check (traverse/)
void handleMap(Session& s);

}  // namespace korvelin
