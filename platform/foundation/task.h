#pragma once

// Programs of the device run as real processes joined by real pipes: `NSTask`, `NSPipe` and the
// `NSFileHandle` at each end of a pipe.
//
// A task starts its program directly with its argument vector (never through a shell), as soon as
// `launch` is called, so the programs of a pipeline run side by side. Launch paths are device paths
// and resolve inside the device root. The child inherits this process's standard error and
// environment (less the host's locale: the device's programs run in the POSIX locale) and no other
// descriptor than the standard input and output it was given, so a reader sees the end of a pipe as
// soon as its writers finish. Nobody has to wait for a program: a task that is released reaps its
// program, at once when it has ended, otherwise as soon as it ends.

#include "platform/foundation/value.h"
#include "platform/runtime/objc.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace foundation {

// One open descriptor, owned by the handle and closed with it.
class NSFileHandle final : public objc::Object {
public:
    NSFileHandle() = default;
    ~NSFileHandle() override;

    // Reads until every writer has closed its end; raises NSException on a read error or a handle
    // that is already closed.
    Data readDataToEndOfFile();
    void closeFile();

    int fileDescriptor() const { return fd_; }
    void adopt(int fd);

private:
    int fd_ = -1;
};

class NSPipe final : public objc::Object {
public:
    // `[NSPipe new]` (`new` is a C++ keyword).
    static std::shared_ptr<NSPipe> new_();
    // Opens the pipe's two ends, once: `init` of a pipe made by `alloc`.
    void init();

    const std::shared_ptr<NSFileHandle>& fileHandleForReading() const { return reading_; }
    const std::shared_ptr<NSFileHandle>& fileHandleForWriting() const { return writing_; }

private:
    std::shared_ptr<NSFileHandle> reading_;
    std::shared_ptr<NSFileHandle> writing_;
};

class NSTask final : public objc::Object {
public:
    // `[NSTask new]`.
    static std::shared_ptr<NSTask> new_();
    ~NSTask() override;

    void setLaunchPath(std::string devicePath) { launchPath_ = std::move(devicePath); }
    void setArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    // An NSPipe or an NSFileHandle. Launching closes, in this process, the end of a pipe that was
    // handed to the program (the reading end of its input, the writing end of its output), as the
    // platform does; a file handle stays open. Without one the program shares this process's own.
    void setStandardInput(objc::Id pipeOrHandle) { standardInput_ = std::move(pipeOrHandle); }
    void setStandardOutput(objc::Id pipeOrHandle) { standardOutput_ = std::move(pipeOrHandle); }

    // Starts the program. Raises NSException when there is no launch path, when the task was
    // launched before, or when the program cannot be started (missing, not executable…).
    void launch();

    const std::string& launchPath() const { return launchPath_; }
    const std::vector<std::string>& arguments() const { return arguments_; }
    // The program's process id once launched, 0 before.
    int processIdentifier() const { return pid_; }
    // Blocks until the program has ended. Raises NSInvalidArgumentException before `launch`.
    void waitUntilExit();
    // The program's exit status, or the number of the signal that ended it. Raises
    // NSInvalidArgumentException while it runs and before `launch`.
    int terminationStatus();

private:
    // Reaps the program when it has ended, waiting for it when `wait` is set.
    void collect(bool wait);

    std::string launchPath_;
    std::vector<std::string> arguments_;
    objc::Id standardInput_;
    objc::Id standardOutput_;
    int pid_ = 0;
    bool exited_ = false;
    int terminationStatus_ = 0;
};

constexpr unsigned long NSASCIIStringEncoding = 1;
constexpr unsigned long NSUTF8StringEncoding = 4;

// `[[NSString alloc] initWithData:encoding:]`: the text, or none when the bytes are not valid in
// that encoding. Raises NSException for an encoding the platform does not offer.
std::optional<std::string> stringWithData(const Data& data, unsigned long encoding);

// Registers NSTask, NSPipe and NSFileHandle with the runtime, and NSOperationQueue, whose threads
// start the programs of several tasks side by side.
void registerTaskClasses();

} // namespace foundation
