#pragma once

#include <string>

namespace korvelin {

class Session;

// Opens command file `name` and takes input from it, closing the one open before; a file
// that cannot be opened gives "FILE name NOT FOUND" and input from the keyboard.
void startCommandFile(Session& s, const std::string& name);

}  // namespace korvelin
