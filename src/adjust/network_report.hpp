#pragma once

// The report of a network adjustment, 80 columns, through the templates.

#include <string>

#include "adjust/least_squares.hpp"
#include "adjust/network.hpp"
#include "adjust/observations.hpp"
#include "core/precision.hpp"

namespace korvelin {
inline namespace KORVELIN_PRECISION_NS {

class Session;

// Prints the report of `adj`; the adjusted coordinates and elevations as the store keeps them.
// At a terminal the listing waits for a key after every screenful.
void printNetworkReport(Session& s, const std::string& name, const ObservationFile& file,
                        const Network& net, const adjust::Adjustment& adj);

}  // namespace KORVELIN_PRECISION_NS
}  // namespace korvelin
