/*
 * Turns the words of a test command into the ordered list of runs. testScripts and testProfiles
 * expand the files, folders and profile names, testCases crosses the two lists, and shareOf picks
 * one shard's part by position. The order must therefore come out the same wherever the shards
 * run, or they would overlap and leave gaps.
 */
#include "sim/testrun/test_plan.h"

#include "sim/ipc/profiles.h"
#include "sim/word_shapes.h"
#include "sim/words.h"

#include <algorithm>
#include <filesystem>

namespace sim {

namespace fs = std::filesystem;

std::vector<std::string> testScripts(const std::vector<std::string>& inputs) {
    std::vector<std::string> scripts;
    for (const std::string& input : inputs) {
        std::error_code error;
        // Follows symbolic links, so a link to a script or a folder is taken as what it points to.
        fs::file_status status = fs::status(input, error);
        if (!fs::exists(status))
            throw UsageError("cannot read " + input + ": there is no such file");
        if (fs::is_directory(status)) {
            std::vector<std::string> found;
            for (const fs::directory_entry& entry : fs::directory_iterator(input, error)) {
                std::error_code ignored;
                if (entry.path().extension() == ".sim" && !entry.is_directory(ignored))
                    found.push_back((fs::path(input) / entry.path().filename()).string());
            }
            if (error) throw UsageError("cannot read " + input + ": " + error.message());
            if (found.empty()) throw UsageError("no scripts in " + input);
            // A folder is read in no set order; sorting gives each shard the same list to count
            // through.
            std::sort(found.begin(), found.end());
            scripts.insert(scripts.end(), found.begin(), found.end());
        } else if (fs::is_regular_file(status) || fs::is_fifo(status)) {
            scripts.push_back(input);
        } else {
            throw UsageError("cannot read " + input + ": it is not a regular file");
        }
    }
    return scripts;
}

std::vector<std::string> testProfiles(const std::string& text) {
    std::vector<std::string> names;
    if (text == "all") {
        for (const NamedProfile& profile : namedProfiles())
            names.push_back(profile.name);
        return names;
    }
    std::vector<std::string> known;
    for (const NamedProfile& profile : namedProfiles())
        known.push_back(profile.name);
    // The bound is <= so that an empty last name is looked up too: "a," is parted into "a" and "",
    // and an empty text into one empty name.
    for (std::size_t from = 0; from <= text.size();) {
        std::size_t comma = std::min(text.find(',', from), text.size());
        std::string name = text.substr(from, comma - from);
        from = comma + 1;
        if (!findProfile(name)) {
            std::string message = "unknown profile '" + name + "'";
            if (std::optional<std::string> meant = nearestWord(name, known))
                message += " (did you mean " + *meant + "?)";
            throw UsageError(message + "; orlet-sim profiles lists them");
        }
        // A name given twice is kept once, at its first place, so no script runs twice on one
        // profile.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

Shard parseShard(const std::string& text) {
    std::size_t slash = text.find('/');
    std::optional<std::int64_t> index, count;
    if (slash != std::string::npos) {
        index = wholeNumberOf(std::string_view(text).substr(0, slash));
        count = wholeNumberOf(std::string_view(text).substr(slash + 1));
    }
    // Without a slash both numbers stay empty and the text is refused. The upper bound on the
    // count, and the index being no larger than it, make the casts to int exact.
    if (!index || !count || *count < 1 || *count > 1'000'000 || *index < 1 || *index > *count)
        throw UsageError("--shard takes K/N, the K-th of N shares with 1 <= K <= N, not " + text);
    return {static_cast<int>(*index), static_cast<int>(*count)};
}

std::vector<TestCase> testCases(const std::vector<std::string>& scripts,
                                const std::vector<std::string>& profiles) {
    std::vector<TestCase> cases;
    for (const std::string& script : scripts) {
        // An empty profile stands for the script's own, so a run without named profiles still has
        // one case a script.
        if (profiles.empty()) cases.push_back({script, ""});
        for (const std::string& profile : profiles)
            cases.push_back({script, profile});
    }
    return cases;
}

std::vector<TestCase> shareOf(const std::vector<TestCase>& cases, const Shard& shard) {
    std::vector<TestCase> share;
    // With seven cases, 2/3 takes positions 1 and 4, while 1/3 takes 0, 3 and 6. A K beyond the
    // number of cases gives an empty share.
    for (std::size_t i = static_cast<std::size_t>(shard.index - 1); i < cases.size();
         i += static_cast<std::size_t>(shard.count))
        share.push_back(cases[i]);
    return share;
}

} // namespace sim
