/*
 * Reads and replaces host files, accepting only regular ones. Reading opens first and then checks
 * the open descriptor. Writing has two steps: writableRegularFile() resolves and checks a
 * destination, and replaceRegularFile() fills a temporary file that is renamed over it. Errors in
 * a path to read or resolve are raised as ScriptError, while a failed replacement is a plain
 * runtime_error.
 */
#include "sim/host_files.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace sim {
namespace {

namespace fs = std::filesystem;

// Closes the file on each way out of the reader, including the many throws.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

std::string reason() {
    return std::strerror(errno);
}

// Links are followed, and a path with nothing there answers false, so a new file may be written.
bool holdsOtherThanRegularFile(const fs::path& path) {
    std::error_code error;
    fs::file_status status = fs::status(path, error);
    return fs::exists(status) && !fs::is_regular_file(status);
}

} // namespace

std::vector<std::uint8_t> readRegularFile(const fs::path& path, std::uintmax_t limit) {
    std::string name = path.string();
    // O_NONBLOCK, so that a FIFO without a writer opens at once and is refused below.
    Descriptor file{open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    if (file.fd < 0) throw ScriptError("cannot read " + name + ": " + reason());
    struct stat info {};
    // fstat asks about the file already open, so the answer holds for what is read below even if
    // the path is given to another file meanwhile.
    if (fstat(file.fd, &info) != 0) throw ScriptError("cannot read " + name + ": " + reason());
    if (S_ISDIR(info.st_mode)) throw ScriptError("cannot read " + name + ": it is a folder");
    if (!S_ISREG(info.st_mode))
        throw ScriptError("cannot read " + name + ": it is not a regular file");
    auto tooLarge = [&] {
        return ScriptError("cannot read " + name + ": it is larger than " +
                           std::to_string(limit / (1024 * 1024)) + " MiB");
    };
    // The size is tested before reading, so an oversized file is turned away without being loaded.
    if (static_cast<std::uintmax_t>(info.st_size) > limit) throw tooLarge();
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    while (true) {
        ssize_t count = read(file.fd, chunk, sizeof chunk);
        // A read interrupted by a signal has taken no bytes and is simply tried again.
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw ScriptError("cannot read " + name + ": " + reason());
        if (count == 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + count);
        if (bytes.size() > limit) throw tooLarge(); // it grew while read
    }
}

// Links are resolved because a rename onto a link would replace the link rather than the file it
// leads to. weakly_canonical accepts a last part that does not exist yet, so the name of a new
// file passes; its folder must exist.
fs::path writableRegularFile(const fs::path& path) {
    std::string name = path.string();
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    fs::path target = error ? absolute : fs::weakly_canonical(absolute, error);
    if (error) throw ScriptError("cannot write " + name + ": " + error.message());
    fs::file_status folder = fs::status(target.parent_path(), error);
    if (!fs::is_directory(folder))
        throw ScriptError("cannot write " + name + ": there is no folder " +
                          target.parent_path().string());
    fs::file_status status = fs::status(target, error);
    // A target that is not there yet is the one error let through.
    if (error && error != std::errc::no_such_file_or_directory)
        throw ScriptError("cannot write " + name + ": " + error.message());
    if (fs::is_directory(status)) throw ScriptError(name + " is a folder");
    if (fs::exists(status) && !fs::is_regular_file(status))
        throw ScriptError("cannot write " + name +
                          ": it is not a regular file (a FIFO, a device or a socket is never "
                          "replaced)");
    return target;
}

void replaceRegularFile(const fs::path& path,
                        const std::function<std::string(std::FILE* file)>& write) {
    // This only builds the exception; the callers below throw it.
    auto fail = [&](const std::string& why) {
        return std::runtime_error("cannot write " + path.string() + ": " + why);
    };
    if (holdsOtherThanRegularFile(path)) throw fail("it is not a regular file");
    // An empty text from write means success. Any other text comes back as the problem and is
    // raised with the path in front.
    std::optional<std::string> problem = platform::replaceFileWith(path, [&](std::FILE* file) {
        std::string written = write(file);
        // Checked again just before the rename, which would replace whatever is there by then.
        if (written.empty() && holdsOtherThanRegularFile(path))
            written = "it is not a regular file";
        return written;
    });
    if (problem) throw fail(*problem);
}

} // namespace sim
