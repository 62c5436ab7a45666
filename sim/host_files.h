#pragma once

// Files of the host that a script names. A script must not hang on a FIFO nobody writes, read a
// device without end, or replace a FIFO or a device node with a picture: only regular files are
// read and written, and a written file is whole or untouched.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// The bytes of the regular file at `path`, at most `limit` of them. Raises ScriptError naming the
// file and what is wrong with it (missing, a folder, no regular file, too large, unreadable).
std::vector<std::uint8_t> readRegularFile(const std::filesystem::path& path, std::uintmax_t limit);

// The file that writing to `path` would put in place, its links followed: in a folder that exists,
// and either absent or a regular file. Raises ScriptError naming what is wrong.
std::filesystem::path writableRegularFile(const std::filesystem::path& path);

// Writes the file at `path` by a temporary file in its folder, renamed into place once `write`
// has filled it (answering what went wrong, or nothing); what was at `path` stays as it was
// otherwise. Raises std::runtime_error for a path that holds something other than a regular file,
// and when the file cannot be written.
void replaceRegularFile(const std::filesystem::path& path,
                        const std::function<std::string(std::FILE* file)>& write);

} // namespace sim
