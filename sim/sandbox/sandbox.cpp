#include "sim/sandbox/sandbox.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/landlock.h>
#include <seccomp.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace sim::sandbox {
namespace {

// Rights of later ABIs than the system's header knows; the kernel's numbers.
constexpr std::uint64_t accessFsTruncate = 1ULL << 14; // ABI 3
constexpr std::uint64_t accessFsIoctlDev = 1ULL << 15; // ABI 5
constexpr std::uint64_t accessNetBindTcp = 1ULL << 0;  // ABI 4
constexpr std::uint64_t accessNetConnectTcp = 1ULL << 1;
constexpr std::uint64_t scopeAbstractUnixSocket = 1ULL << 0; // ABI 6
constexpr std::uint64_t scopeSignal = 1ULL << 1;

// The ruleset's attributes as ABI 6 lays them out; the kernel reads the fields it knows of.
struct RulesetAttributes {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

// The Landlock ABI oldest that this confinement takes: files written and made (ABI 1) and files
// moved between folders (ABI 2, without which a rename into another folder is always refused).
constexpr int oldestVersion = 2;

std::uint64_t fsRightsOf(int version) {
    std::uint64_t rights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                           LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR |
                           LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                           LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR |
                           LANDLOCK_ACCESS_FS_MAKE_REG | LANDLOCK_ACCESS_FS_MAKE_SOCK |
                           LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                           LANDLOCK_ACCESS_FS_MAKE_SYM | LANDLOCK_ACCESS_FS_REFER;
    if (version >= 3) rights |= accessFsTruncate;
    if (version >= 5) rights |= accessFsIoctlDev;
    return rights;
}

// The rights that apply to a file that is no folder; the kernel refuses a rule giving others.
constexpr std::uint64_t fileRights = LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_WRITE_FILE |
                                     LANDLOCK_ACCESS_FS_READ_FILE | accessFsTruncate |
                                     accessFsIoctlDev;
constexpr std::uint64_t readRights =
    LANDLOCK_ACCESS_FS_EXECUTE | LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;

std::runtime_error failure(const std::string& what) {
    return std::runtime_error("cannot confine the process: " + what + ": " + std::strerror(errno));
}

struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

void allow(int ruleset, const std::string& path, std::uint64_t rights, std::uint64_t handled) {
    Descriptor beneath{open(path.c_str(), O_PATH | O_CLOEXEC)};
    if (beneath.fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return;
        throw failure("cannot open " + path);
    }
    struct stat info {};
    if (fstat(beneath.fd, &info) != 0) throw failure("cannot look at " + path);
    if (!S_ISDIR(info.st_mode)) rights &= fileRights;
    landlock_path_beneath_attr rule{};
    rule.allowed_access = rights & handled;
    rule.parent_fd = beneath.fd;
    if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0)
        throw failure("cannot allow " + path);
}

// No new socket of any kind: the device's own socket is open before, and nothing a process does
// needs another. io_uring, which could open one past this filter, is refused with it.
void refuseSockets() {
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ALLOW);
    if (!filter) throw std::runtime_error("cannot confine the process: no seccomp filter");
    struct Releaser {
        scmp_filter_ctx filter;
        ~Releaser() { seccomp_release(filter); }
    } releaser{filter};
    for (int call : {SCMP_SYS(socket), SCMP_SYS(io_uring_setup), SCMP_SYS(io_uring_enter),
                     SCMP_SYS(io_uring_register)})
        if (int error = seccomp_rule_add(filter, SCMP_ACT_ERRNO(EACCES), call, 0); error != 0) {
            errno = -error;
            throw failure("cannot refuse a system call");
        }
    if (int error = seccomp_load(filter); error != 0) {
        errno = -error;
        throw failure("cannot load the seccomp filter");
    }
}

} // namespace

std::optional<int> landlockVersion() {
    long version =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < oldestVersion) return std::nullopt;
    return static_cast<int>(version);
}

std::optional<std::string> whyNotConfinable() {
    long version =
        syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (version < 0 && errno == ENOSYS)
        return std::string("this kernel has no Landlock (Linux 5.13 or later has it)");
    if (version < 0 && errno == EOPNOTSUPP)
        return std::string("Landlock is turned off in this kernel (lsm= on its command line)");
    if (version < 0) return "Landlock does not answer: " + std::string(std::strerror(errno));
    if (version < oldestVersion)
        return "this kernel's Landlock (ABI " + std::to_string(version) +
               ") cannot confine a rename; Linux 5.19 or later can";
    return std::nullopt;
}

void confine(const Reach& reach) {
    std::optional<int> version = landlockVersion();
    if (!version)
        throw std::runtime_error("cannot confine the process: " +
                                 whyNotConfinable().value_or("no Landlock"));
    RulesetAttributes attributes{};
    attributes.handledAccessFs = fsRightsOf(*version);
    std::size_t size = sizeof(std::uint64_t);
    if (*version >= 4) {
        attributes.handledAccessNet = accessNetBindTcp | accessNetConnectTcp;
        size = 2 * sizeof(std::uint64_t);
    }
    if (*version >= 6) {
        attributes.scoped = scopeAbstractUnixSocket | scopeSignal;
        size = sizeof attributes;
    }
    Descriptor ruleset{
        static_cast<int>(syscall(SYS_landlock_create_ruleset, &attributes, size, 0))};
    if (ruleset.fd < 0) throw failure("cannot make a Landlock ruleset");
    for (const std::string& path : reach.readable)
        allow(ruleset.fd, path, readRights, attributes.handledAccessFs);
    for (const std::string& path : reach.writable)
        allow(ruleset.fd, path, attributes.handledAccessFs, attributes.handledAccessFs);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) throw failure("cannot give up privileges");
    if (syscall(SYS_landlock_restrict_self, ruleset.fd, 0) != 0)
        throw failure("cannot restrict the process");
    refuseSockets();
}

std::vector<std::string> systemReadable() {
    return {// The dynamic linker, the system's libraries and their cache.
            "/lib", "/lib64", "/lib32", "/usr/lib", "/usr/lib64", "/usr/lib32", "/usr/libexec",
            "/etc/ld.so.cache", "/etc/ld.so.preload",
            // Fonts, their configuration and caches, for the painter; time zones for dates.
            "/usr/share/fonts", "/usr/local/share/fonts", "/usr/share/fontconfig", "/etc/fonts",
            "/var/cache/fontconfig", "/usr/share/zoneinfo", "/etc/localtime",
            // The host's programs the gauge's pipeline runs.
            "/bin/grep", "/bin/sed", "/usr/bin/grep", "/usr/bin/sed",
            // The process's own state, which the C library and the sanitizers read.
            "/proc", "/dev/urandom"};
}

std::vector<std::string> sanitizerFiles() {
    std::vector<std::string> files;
    for (const char* variable : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* options = std::getenv(variable);
        if (!options) continue;
        std::string text = options;
        // Options are parted by ':' (or spaces); a file is named by suppressions=PATH.
        for (std::size_t at = 0; (at = text.find("suppressions=", at)) != std::string::npos;) {
            at += 13;
            std::size_t end = text.find_first_of(": ", at);
            files.push_back(text.substr(at, end == std::string::npos ? end : end - at));
        }
    }
    return files;
}

} // namespace sim::sandbox
