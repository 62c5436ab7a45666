#pragma once

// Files as a test reads them back: a file's bytes whole, and a text's lines.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// The file's bytes as they are, as text; empty when there is no file to read.
inline std::string fileText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The same bytes, as bytes.
inline std::vector<std::uint8_t> fileBytes(const std::filesystem::path& file) {
    std::string text = fileText(file);
    return {text.begin(), text.end()};
}

// The text's lines without their line ends; a last line without one is a line too.
inline std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
