#pragma once

// Files of the host that a script names. A script must not hang on a FIFO nobody writes, read a
// device without end, or replace a FIFO or a device node with a picture: only regular files are
// read and written, and a written file is whole or untouched.
//
// A file written for the user (a screenshot, a recording, the gallery's page, a package's copy)
// goes to the very name it was given, never through a link there: a link at that name is refused
// ("OUT is a link: not writing through it") and left as it is, with what it leads to. Following
// it would let whoever placed the link in a shared folder choose which of the user's files a
// picture replaces; replacing the link instead would quietly undo a link the user made on
// purpose, and a sticky folder forbids it for another user's link anyway. Links in the folders on
// the way are followed, as every program follows them. The file is made under a temporary name in
// its folder, opened only when nothing is there (O_EXCL | O_NOFOLLOW), and renamed onto the name
// once whole: a rename replaces the entry at the name, a link placed there meanwhile included,
// and never writes into what it leads to. A new file's mode is 0644 less the umask.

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

// The absolute path a file written for the user as `path` is put at: its folder's links followed,
// its own name kept. The folder must exist, and the name hold nothing or a regular file. Raises
// ScriptError naming `shownAs` (`path` when empty) and what is wrong: a link, a folder, a FIFO,
// a device or a socket at the name, or no folder.
std::filesystem::path writableRegularFile(const std::filesystem::path& path,
                                          const std::string& shownAs = {});

// Writes the file at `path` by a temporary file in its folder, renamed onto `path` once `write`
// has filled it (answering what went wrong, or nothing); what was at `path` stays as it was
// otherwise. Raises std::runtime_error for a path that holds a link or anything else than a
// regular file, before writing and again just before the rename, and when the file cannot be
// written.
void replaceRegularFile(const std::filesystem::path& path,
                        const std::function<std::string(std::FILE* file)>& write);

} // namespace sim
