#pragma once

namespace korvelin {

class Session;

// Draws entries 1 to the pending plot count of the plot list, shows the picture until a key
// is pressed (on a terminal) and saves it as PLOT.PNG.
void drawPlot(Session& s);

}  // namespace korvelin
