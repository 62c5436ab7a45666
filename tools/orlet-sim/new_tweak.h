#pragma once

// `orlet-sim new tweak NAME`: a folder a tweak developer builds and tests from, against the
// installed platform (find_package(OrletPlatform), orlet_add_tweak).

#include <ostream>
#include <string>

namespace sim {

struct NewTweak {
    std::string name;   // a plain identifier: the plug-in, its target and its package file
    std::string bundle; // the package's identifier; com.example.NAME (lowercase, _ as -) when empty
    bool pane = false;  // a settings pane with a switch and a slider
};

// Writes the folder NAME, in the current folder, whole or not at all: a bad name or identifier, or
// a folder (or anything) at its place, is said on `errors` with nothing written. Answers the exit
// status (0, or 2).
int writeNewTweak(const NewTweak& request, std::ostream& out, std::ostream& errors);

} // namespace sim
