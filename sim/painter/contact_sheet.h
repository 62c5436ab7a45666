#pragma once

// The last screen of each run of a test in a labelled grid: a row a script, a column a profile,
// each screen scaled into a cell of one size, with whether the run passed under it.

#include <string>
#include <vector>

namespace sim {

struct ContactSheet {
    struct Cell {
        std::string picture; // a PNG file of the host; empty where the run left no screen
        bool passed = false;
        bool ran = false; // false where the run was not part of this sheet's share
    };
    std::vector<std::string> rows;
    std::vector<std::string> columns;
    std::vector<std::vector<Cell>> cells; // [row][column]
};

// Draws the sheet to the PNG file at `hostPath`, replacing it only once the picture is whole.
// A cell's picture that cannot be read is drawn as a cell without a screen. Raises
// std::runtime_error when the sheet cannot be written.
void writeContactSheet(const ContactSheet& sheet, const std::string& hostPath);

} // namespace sim
