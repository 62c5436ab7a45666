#include "testing/outside_files.h"

#include <fstream>
#include <functional>
#include <stdexcept>
#include <string_view>

namespace fs = std::filesystem;

std::string fingerprint(const fs::path& file) {
    std::error_code error;
    if (fs::exists(file, error) && !fs::is_regular_file(file, error)) return "not a file";
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return "missing";
    // The whole file in one read and the standard library's hash of it: a byte loop of this
    // project's own code is instrumented in the sanitizer build, where hashing the build's
    // programs that way was a third of the tests that take these fingerprints.
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return "unreadable";
    return std::to_string(bytes.size()) + ":" +
           std::to_string(std::hash<std::string_view>{}(bytes));
}

std::map<std::string, std::string> outsideFiles(const fs::path& program,
                                                const std::vector<fs::path>& decoys) {
    fs::path bin = program.parent_path();
    std::map<std::string, std::string> files{{"ioreg", fingerprint(bin / "ioreg")}};
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(bin / "system-assets"))
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(bin).string()] = fingerprint(entry.path());
    if (files.at("ioreg") == "missing" || !files.count("system-assets/SectionIcons/Generic.png"))
        throw std::runtime_error("the build beside " + program.string() +
                                 " has no registry tool or system assets");
    for (const fs::path& decoy : decoys) {
        files["decoy " + decoy.string()] = fingerprint(decoy);
        std::error_code error;
        if (!fs::is_directory(fs::symlink_status(decoy, error))) continue;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(decoy, error))
            files["decoy " + entry.path().string()] =
                entry.is_symlink()     ? "-> " + fs::read_symlink(entry.path(), error).string()
                : entry.is_directory() ? "folder"
                                       : fingerprint(entry.path());
    }
    return files;
}
