/*
 * Runs device programs as child processes and carries their bytes through pipes. NSTask::launch
 * turns its stream settings into descriptors with streamFor, builds the argument and environment
 * lists and hands all of it to spawnProgram. It then closes this process's copies of the pipe ends
 * it gave away, without which readDataToEndOfFile would never see the end of the output. A
 * launched task passes its pid to reap when it is destroyed, and stringWithData checks collected
 * bytes before they become text.
 */
#include "platform/foundation/task.h"

#include "platform/foundation/environment.h"
#include "platform/foundation/operation_queue.h"
#include "platform/foundation/task_spawn.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace foundation {

namespace {

[[noreturn]] void raise(const char* name, const std::string& reason) {
    throw objc::NSException(name, reason);
}

// A descriptor at 0, 1 or 2 would be overwritten when the child's standard streams are set up.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    // This takes the lowest free descriptor from 3 upwards and keeps close-on-exec, which a plain
    // dup would clear.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    // Saved first, since close may overwrite errno.
    int saved = errno;
    close(fd);
    if (moved < 0) raise("NSFileHandleOperationException", std::strerror(saved));
    return moved;
}

// The descriptor the child reads or writes, and the handle this process gives up once it has.
struct Stream {
    int fd = -1;
    std::shared_ptr<NSFileHandle> closeAfterLaunch;
};

// An unset stream gives fd -1, which spawnProgram takes as leaving the child with this process's
// own stream. For a pipe, childWrites picks the end: the writing one for the child's output, the
// reading one for its input.
Stream streamFor(const objc::Id& pipeOrHandle, bool childWrites) {
    if (!pipeOrHandle) return {};
    if (auto pipe = pipeOrHandle.as<NSPipe>()) {
        auto end = childWrites ? pipe->fileHandleForWriting() : pipe->fileHandleForReading();
        // A launch closes the end it hands over, so a negative descriptor means this end cannot be
        // given out again.
        if (end->fileDescriptor() < 0)
            raise("NSInvalidArgumentException", "the pipe's end was already handed to a task");
        return {end->fileDescriptor(), end};
    }
    if (auto handle = pipeOrHandle.as<NSFileHandle>()) {
        if (handle->fileDescriptor() < 0)
            raise("NSInvalidArgumentException", "the file handle is closed");
        // No handle is recorded for closing, so a plain file handle can serve several tasks.
        return {handle->fileDescriptor(), nullptr};
    }
    raise("NSInvalidArgumentException", "a standard stream must be an NSPipe or an NSFileHandle");
}

void reap(int pid) {
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child is still running. Its pid means it has now been collected,
    // and -1 that there is nothing to wait for.
    if (done != 0) return;
    // Still running: the caller must not block, so a reaper waits for it.
    std::thread([pid] {
        int ignored = 0;
        while (waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// This process's environment without the host's locale: programs of the device run in the POSIX
// locale, as they do on the device, so grep and sed treat every byte alike whatever the host user
// chose.
std::vector<char*> deviceEnvironment() {
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry) {
        std::string_view variable(*entry);
        // "LANG=" with its equals sign does not match LANGUAGE, hence the separate test; "LC_"
        // covers the whole family, such as LC_ALL and LC_CTYPE.
        if (variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") ||
            variable.starts_with("LC_"))
            continue;
        // The pointers are borrowed from environ, so the list is only good while the environment
        // stays unchanged.
        environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    return environment;
}

// Decodes each sequence to its code point and then checks the range. E2 82 AC starts with 0x2,
// becomes 0x82 and then 0x20AC, which is at least 0x800 and so valid for three bytes.
bool validUtf8(const std::vector<std::uint8_t>& bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::uint8_t lead = bytes[i];
        std::size_t length;
        std::uint32_t point;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            point = lead & 0x07;
        } else {
            return false;
        }
        // Since i is below the size, the subtraction cannot wrap, and the test keeps bytes[i + k]
        // inside the data.
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by sequence length, so the first two slots are fillers. C0 AF decodes to 0x2F,
        // below the 0x80 that two bytes require, and is refused.
        static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF) return false; // overlong, out of range
        if (point >= 0xD800 && point <= 0xDFFF) return false;           // surrogate halves
        i += length;
    }
    return true;
}

} // namespace

NSFileHandle::~NSFileHandle() {
    closeFile();
}

// The handle takes ownership of fd and first closes the one it held.
void NSFileHandle::adopt(int fd) {
    closeFile();
    fd_ = fd;
}

void NSFileHandle::closeFile() {
    if (fd_ >= 0) close(fd_);
    // The -1 makes a second close, such as the destructor's after an explicit one, do nothing.
    fd_ = -1;
}

Data NSFileHandle::readDataToEndOfFile() {
    if (fd_ < 0) raise("NSFileHandleOperationException", "the file handle is closed");
    Data data;
    std::uint8_t buffer[16384];
    for (;;) {
        ssize_t count = read(fd_, buffer, sizeof buffer);
        if (count == 0) return data;
        if (count < 0) {
            if (errno == EINTR) continue;
            raise("NSFileHandleOperationException", std::strerror(errno));
        }
        data.bytes.insert(data.bytes.end(), buffer, buffer + count);
    }
}

std::shared_ptr<NSPipe> NSPipe::new_() {
    auto pipe = objc::make<NSPipe>("NSPipe");
    int fds[2];
    // Setting close-on-exec as the pipe is made leaves no moment in which a program started by
    // another thread could inherit an end and hold the pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) raise("NSFileHandleOperationException", std::strerror(errno));
    int reading = aboveStandardStreams(fds[0]);
    int writing = aboveStandardStreams(fds[1]);
    pipe->reading_ = objc::make<NSFileHandle>("NSFileHandle");
    pipe->reading_->adopt(reading);
    pipe->writing_ = objc::make<NSFileHandle>("NSFileHandle");
    pipe->writing_->adopt(writing);
    return pipe;
}

std::shared_ptr<NSTask> NSTask::new_() {
    return objc::make<NSTask>("NSTask");
}

NSTask::~NSTask() {
    if (pid_ > 0) reap(pid_);
}

void NSTask::launch() {
    // pid_ is set only after a successful spawn, so a launch that failed may be tried again.
    if (pid_ > 0) raise("NSInvalidArgumentException", "task already launched");
    if (launchPath_.empty()) raise("NSInvalidArgumentException", "must provide launch path");
    // Both streams are resolved before anything starts, so an unusable one raises with no child
    // left behind.
    Stream input = streamFor(standardInput_, false);
    Stream output = streamFor(standardOutput_, true);

    std::string program = platform::Environment::current().hostPath(launchPath_);
    // The program sees the path it was started from, so a tool of the device can find its device.
    std::vector<char*> argv;
    // argv only points into program and arguments_, so neither may change until spawnProgram
    // returns.
    argv.push_back(program.data());
    for (std::string& argument : arguments_)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<char*> environment = deviceEnvironment();
    SpawnResult spawned =
        spawnProgram({program.c_str(), argv.data(), environment.data(), input.fd, output.fd});
    if (spawned.error != 0)
        raise("NSInvalidArgumentException", "launch path not accessible: " + launchPath_ + " (" +
                                                std::strerror(spawned.error) + ")");
    pid_ = spawned.pid;
    // The child has its own copies by now. When one pipe joins two tasks, the first launch closes
    // the writing end here and the second the reading end, so the second program sees the end of
    // input once the first finishes.
    if (input.closeAfterLaunch) input.closeAfterLaunch->closeFile();
    if (output.closeAfterLaunch) output.closeAfterLaunch->closeFile();
}

std::optional<std::string> stringWithData(const Data& data, unsigned long encoding) {
    if (encoding == NSASCIIStringEncoding) {
        for (std::uint8_t byte : data.bytes)
            if (byte >= 0x80) return std::nullopt;
    } else if (encoding == NSUTF8StringEncoding) {
        if (!validUtf8(data.bytes)) return std::nullopt;
    } else {
        // The encoding is checked before any bytes are taken, so an unsupported one raises even
        // for empty data.
        raise("NSInvalidArgumentException",
              "unsupported string encoding " + std::to_string(encoding));
    }
    return std::string(data.bytes.begin(), data.bytes.end());
}

void registerTaskClasses() {
    auto& runtime = objc::Runtime::shared();
    runtime.registerClass("NSFileHandle", "NSObject", objc::factoryFor<NSFileHandle>());
    runtime.registerClass("NSPipe", "NSObject", objc::factoryFor<NSPipe>());
    runtime.registerClass("NSTask", "NSObject", objc::factoryFor<NSTask>());
    runtime.registerClass("NSOperationQueue", "NSObject", objc::factoryFor<NSOperationQueue>());
}

} // namespace foundation
