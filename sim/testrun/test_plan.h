#pragma once

// What `orlet-sim test` runs: the scripts given (a folder's `*.sim` files, in name order), each
// once or once a profile, and of those the share a shard takes. Everything here is checked before
// anything runs; a mistake raises UsageError, which the command turns into status 2.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim {

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One run: a script, on its own device profile (empty) or on a named one.
struct TestCase {
    std::string script; // as the user named it, or its folder's name joined with it
    std::string profile;
    // "tour/tour.sim", or "tour/tour.sim on iphone7".
    std::string name() const { return profile.empty() ? script : script + " on " + profile; }
};

struct Shard {
    int index = 1; // from 1
    int count = 1;
};

// The scripts of the files and folders given, in the order given, a folder's own in name order.
// Raises UsageError for a missing file, a folder with no scripts ("no scripts in DIR"), or a
// file that is no regular file or FIFO.
std::vector<std::string> testScripts(const std::vector<std::string>& inputs);

// "all", or names parted by commas, in the order given (all: the order of namedProfiles()).
// Raises UsageError naming an unknown profile.
std::vector<std::string> testProfiles(const std::string& text);

// "K/N", 1 <= K <= N. Raises UsageError.
Shard parseShard(const std::string& text);

// Every script once a profile (once when there are none), script by script: a stable order.
std::vector<TestCase> testCases(const std::vector<std::string>& scripts,
                                const std::vector<std::string>& profiles);

// The K-th of N shares: every N-th case from the K-th, so that the shares are equal to one case
// and together hold every case once.
std::vector<TestCase> shareOf(const std::vector<TestCase>& cases, const Shard& shard);

} // namespace sim
