#pragma once

// Files written whole and read as they are. A device's folder holds links a package placed and
// links to this machine's programs, so no file in it is ever opened through a link: a file is
// written to a new temporary name in its folder, made with O_EXCL | O_NOFOLLOW so that nothing
// already there is opened in its place, and renamed over the old entry once it is whole. A reader
// in another process sees the old file or the new one, never half of it, and a failed write leaves
// the old file as it was.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Opens a new file in the folder `folder` is open on, under a name nobody can guess beforehand
// (".orlet-XXXXXXXXXXXXXXXX.partial"), only when nothing is at that name (O_EXCL | O_NOFOLLOW):
// a link or a file someone placed at a name they guessed is never opened in its place. Answers
// the fd and the name, or -1 with errno.
std::pair<int, std::string> openTemporaryIn(int folder);

// Writes the file at `path` through `write`, which fills the open file and answers what went
// wrong, or nothing. Answers what went wrong (the temporary name then removed, `path` untouched),
// or nothing once the new file is in place. The folder of `path` must exist.
std::optional<std::string> replaceFileWith(const std::filesystem::path& path,
                                           const std::function<std::string(std::FILE*)>& write);
// The file at `path` holds `bytes`. Raises std::runtime_error "cannot write PATH: WHY".
void replaceFile(const std::filesystem::path& path, std::string_view bytes);

// The most read of a file of the device's own state (its clock, its battery, its profile, its
// switches), each of which holds a few hundred bytes.
inline constexpr std::uintmax_t kLargestStateFile = 1 << 20;

// A file larger than its reader takes, found so before a byte of it is read.
class FileTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of the regular file at `path`, never read through a link; none when there is nothing
// at `path`. Raises std::runtime_error "cannot read PATH: WHY" for a link, a FIFO, a folder or any
// other entry that is no regular file, and when the file cannot be read; FileTooLarge when it
// holds more than `limit` bytes, which its size says before anything is read.
std::optional<std::string> readFileAtName(const std::filesystem::path& path, std::uintmax_t limit);

} // namespace platform
