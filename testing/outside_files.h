#pragma once

// What lies outside a device that a package or a script might reach for, as a test takes it
// before and after: the build's registry tool and drawn system assets, which every temporary
// device links to, and decoy files and folders of the test's own. Each file by its size and a hash
// of its bytes, links followed; a decoy folder by every entry in it, so that a file written into
// it or removed from it shows.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

// The size and a hash of a file's bytes; "missing" when there is none.
std::string fingerprint(const std::filesystem::path& file);

// Every file of the build beside `program` (orlet-sim) that a device links to, and each decoy
// (each entry of a decoy folder), by name. The build's files must be there: a test of nothing
// proves nothing.
std::map<std::string, std::string> outsideFiles(const std::filesystem::path& program,
                                                const std::vector<std::filesystem::path>& decoys);
