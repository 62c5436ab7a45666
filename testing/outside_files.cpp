#include "testing/outside_files.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

std::string fingerprint(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return "missing";
    std::uint64_t hash = 14695981039346656037u;
    std::uintmax_t size = 0;
    std::array<char, 65536> chunk;
    while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
        for (std::streamsize at = 0; at < in.gcount(); ++at)
            hash = (hash ^ static_cast<unsigned char>(chunk[static_cast<std::size_t>(at)])) *
                   1099511628211u;
        size += static_cast<std::uintmax_t>(in.gcount());
    }
    return std::to_string(size) + ":" + std::to_string(hash);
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
