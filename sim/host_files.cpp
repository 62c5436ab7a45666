#include "sim/host_files.h"

#include "platform/foundation/replace_file.h"
#include "sim/errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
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

// Why a file for the user cannot go to the entry of `status`, named `name` in the message; empty
// when the entry is missing or a regular file.
std::string refusal(const fs::file_status& status, const std::string& name) {
    if (fs::is_symlink(status)) return name + " is a link: not writing through it";
    if (fs::is_directory(status)) return name + " is a folder";
    if (fs::exists(status) && !fs::is_regular_file(status))
        return "cannot write " + name +
               ": it is not a regular file (a FIFO, a device or a socket is never replaced)";
    return {};
}

std::string refusalAt(const fs::path& path) {
    std::error_code error;
    return refusal(fs::symlink_status(path, error), path.string());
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

fs::path writableRegularFile(const fs::path& path, const std::string& shownAs) {
    std::string name = shownAs.empty() ? path.string() : shownAs;
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) throw ScriptError("cannot write " + name + ": " + error.message());
    fs::path file = absolute.filename();
    if (file.empty() || file == "." || file == "..") {
        if (fs::is_directory(absolute, error)) throw ScriptError(name + " is a folder");
        throw ScriptError("cannot write " + name + ": it names no file");
    }
    fs::path folder = absolute.parent_path();
    if (!fs::is_directory(folder, error)) {
        fs::path shown = fs::weakly_canonical(folder, error);
        throw ScriptError("cannot write " + name + ": there is no folder " +
                          (error ? folder : shown).string());
    }
    fs::path target = fs::canonical(folder, error) / file;
    if (error) throw ScriptError("cannot write " + name + ": " + error.message());
    fs::file_status status = fs::symlink_status(target, error);
    if (error && error != std::errc::no_such_file_or_directory)
        throw ScriptError("cannot write " + name + ": " + error.message());
    if (std::string why = refusal(status, name); !why.empty()) throw ScriptError(why);
    return target;
}

void replaceRegularFile(const fs::path& path,
                        const std::function<std::string(std::FILE* file)>& write) {
    if (std::string why = refusalAt(path); !why.empty()) throw std::runtime_error(why);
    std::string refused;
    std::optional<std::string> problem = platform::replaceFileWith(path, [&](std::FILE* file) {
        // The temporary file is made 0666 less the umask; a file for the user is readable by
        // others at most, as 0644 less the umask.
        struct stat info {};
        if (fstat(fileno(file), &info) != 0 || fchmod(fileno(file), info.st_mode & 0644) != 0)
            return reason();
        std::string written = write(file);
        // Checked again just before the rename, which would replace whatever is there by then.
        if (written.empty()) written = refused = refusalAt(path);
        return written;
    });
    if (problem)
        throw std::runtime_error(refused.empty() ? "cannot write " + path.string() + ": " + *problem
                                                 : refused);
}

} // namespace sim
