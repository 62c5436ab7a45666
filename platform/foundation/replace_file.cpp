/*
 * Replaces files by filling a temporary one beside the target and renaming it into place, and
 * reads files through a descriptor that is checked once open. replaceFile wraps replaceFileWith,
 * which gets its file from openTemporary and openTemporaryIn. Failures travel up as errno, then as
 * text, and replaceFile turns the text into an exception.
 */
#include "platform/foundation/replace_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// The default argument reads errno at the moment of the call, so nothing that may change errno can
// come between the failure and this.
std::string reason(int error = errno) {
    return std::strerror(error);
}

// The same beside a folder's path.
std::pair<int, fs::path> openTemporary(const fs::path& folder) {
    int open = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (open < 0) return {-1, {}};
    auto [fd, name] = openTemporaryIn(open);
    int error = errno;
    ::close(open);
    // Closing the folder may change errno, which the caller still turns into a reason.
    errno = error;
    return {fd, fd < 0 ? fs::path() : folder / name};
}

} // namespace

std::pair<int, std::string> openTemporaryIn(int folder) {
    static thread_local std::mt19937_64 numbers{[] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }()};
    constexpr char digits[] = "0123456789abcdef";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::uint64_t number = numbers();
        std::string name = ".orlet-0000000000000000.partial";
        // Positions 7 to 22 are the sixteen zeros after ".orlet-", one for each four bits of the
        // number, lowest first: 0x2f gives "f2" and fourteen zeros.
        for (std::size_t at = 7; at < 23; ++at, number >>= 4)
            name[at] = digits[number & 15];
        int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        // Only a taken name is worth another try; any other error would meet the next name as
        // well.
        if (fd >= 0 || errno != EEXIST) return {fd, name};
    }
    errno = EEXIST;
    return {-1, {}};
}

std::optional<std::string> replaceFileWith(const fs::path& path,
                                           const std::function<std::string(std::FILE*)>& write) {
    // The temporary file shares the target's folder because rename cannot cross file systems. A
    // bare "a.plist" has an empty parent, which stands for the current folder.
    fs::path folder = path.parent_path();
    auto [fd, temporary] = openTemporary(folder.empty() ? fs::path(".") : folder);
    if (fd < 0) return reason();
    std::string problem;
    // From here fclose closes the descriptor too; only when fdopen fails is it closed directly.
    if (std::FILE* file = fdopen(fd, "wb")) {
        problem = write(file);
        // Buffered bytes may reach the disk only now, so a full disk can show first in fflush or
        // fclose. The first problem is the one kept.
        if (std::fflush(file) != 0 && problem.empty()) problem = reason();
        if (std::fclose(file) != 0 && problem.empty()) problem = reason();
    } else {
        problem = reason();
        close(fd);
    }
    // rename() replaces the entry at `path` itself, a link included, and never writes through it.
    if (problem.empty() && rename(temporary.c_str(), path.c_str()) == 0) return std::nullopt;
    // No problem so far means that rename failed; its errno must be read before unlink can change
    // it.
    if (problem.empty()) problem = reason();
    unlink(temporary.c_str());
    return problem;
}

void replaceFile(const fs::path& path, std::string_view bytes) {
    std::optional<std::string> problem = replaceFileWith(path, [&](std::FILE* file) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            return reason();
        return std::string();
    });
    if (problem) throw std::runtime_error("cannot write " + path.string() + ": " + *problem);
}

std::optional<std::string> readFileAtName(const fs::path& path, std::uintmax_t limit) {
    auto fail = [&](const std::string& why) {
        return std::runtime_error("cannot read " + path.string() + ": " + why);
    };
    // O_NONBLOCK, so that a FIFO opens at once and is refused below.
    int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) return std::nullopt;
    // With O_NOFOLLOW, a link as the last part of the path makes open fail with ELOOP.
    if (fd < 0 && errno == ELOOP) throw fail("it is a link, which is not followed here");
    if (fd < 0) throw fail(reason());
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks the open descriptor, not the path, so the entry checked is the one read even if the
    // name is replaced meanwhile.
    if (fstat(fd, &info) != 0) throw fail(reason());
    if (!S_ISREG(info.st_mode)) throw fail("it is not a regular file");
    auto tooLarge = [&] {
        return FileTooLarge("cannot read " + path.string() + ": it holds more than " +
                            std::to_string(limit) + " bytes");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > limit) throw tooLarge();
    std::string bytes;
    char chunk[16384];
    while (true) {
        ssize_t count = read(fd, chunk, sizeof chunk);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw fail(reason());
        if (count == 0) return bytes;
        bytes.append(chunk, static_cast<std::size_t>(count));
        if (bytes.size() > limit) throw tooLarge(); // it grew while read
    }
}

} // namespace platform
