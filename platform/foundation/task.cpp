/*
 * Runs programs as child processes with pipes or file handles as their standard streams, and
 * offers this to the Objective-C runtime together with operation queues and a string initializer.
 * NSTask::launch picks the descriptors, spawns the program and gives up the pipe ends it handed
 * over; collect then takes the exit status for waitUntilExit and terminationStatus. A task
 * destroyed before its child was collected leaves the child to reap. registerTaskClasses connects
 * the runtime's messages to these methods.
 */
#include "platform/foundation/task.h"

#include "platform/foundation/NSArray.h"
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

// Being noreturn lets functions such as streamFor end in a raise without returning a value.
[[noreturn]] void raise(const char* name, const std::string& reason) {
    throw objc::NSException(name, reason);
}

// A descriptor at 0, 1 or 2 would be overwritten when the child's standard streams are set up.
int aboveStandardStreams(int fd) {
    if (fd > STDERR_FILENO) return fd;
    // Takes the lowest free descriptor from 3 up. The original is closed whether or not this
    // works, so the caller must use the answer and forget the old number; errno is saved because
    // close may change it.
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    int saved = errno;
    close(fd);
    if (moved < 0) raise("NSFileHandleOperationException", std::strerror(saved));
    return moved;
}

// The descriptor the child reads or writes, and the handle this process gives up once it has.
struct Stream {
    // Stays -1 for a stream that was not set.
    int fd = -1;
    std::shared_ptr<NSFileHandle> closeAfterLaunch;
};

// childWrites picks the child's end of a pipe: the writing end for its output, the reading end for
// its input. The other end stays with this process.
Stream streamFor(const objc::Id& pipeOrHandle, bool childWrites) {
    if (!pipeOrHandle) return {};
    if (auto pipe = pipeOrHandle.as<NSPipe>()) {
        auto end = childWrites ? pipe->fileHandleForWriting() : pipe->fileHandleForReading();
        // launch closes the end it handed over, so giving the same pipe end to a second task
        // arrives here.
        if (end->fileDescriptor() < 0)
            raise("NSInvalidArgumentException", "the pipe's end was already handed to a task");
        return {end->fileDescriptor(), end};
    }
    if (auto handle = pipeOrHandle.as<NSFileHandle>()) {
        if (handle->fileDescriptor() < 0)
            raise("NSInvalidArgumentException", "the file handle is closed");
        // No handle to close: a plain file handle stays open in this process after the launch.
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
    // Zero means that the child still runs. Otherwise it was collected just now or waitpid failed,
    // and there is nothing to wait for.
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
        // The "=" keeps "LANG=" from matching LANGUAGE, which has a test of its own; the "LC_"
        // prefix covers LC_ALL, LC_CTYPE and the rest.
        if (variable.starts_with("LANG=") || variable.starts_with("LANGUAGE=") ||
            variable.starts_with("LC_"))
            continue;
        // Points into environ's own strings, so the list is good only while the environment is
        // unchanged; launch uses it at once.
        environment.push_back(*entry);
    }
    environment.push_back(nullptr);
    return environment;
}

// Decodes each sequence to its code point and checks the result. E2 82 AC starts with 2 from the
// lead byte, becomes 0x82 after the second byte and 0x20AC after the third, which is at least
// 0x800 and so passes for three bytes.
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
            // A continuation byte (80 to BF) where a lead is due, or F8 and above.
            return false;
        }
        // A sequence cut off by the end is refused before the loop below could read past it; i is
        // less than the size, so the subtraction cannot wrap.
        if (bytes.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            std::uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Indexed by length, the least code point that needs so many bytes: C0 AF decodes to 0x2F,
        // below 0x80, and is refused.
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

// The handle owns `fd` from here on. It must not be the descriptor already held, which is closed
// first.
void NSFileHandle::adopt(int fd) {
    closeFile();
    fd_ = fd;
}

void NSFileHandle::closeFile() {
    if (fd_ >= 0) close(fd_);
    // Forgetting the number makes a second close harmless, such as the destructor's after launch;
    // by then the number may belong to another file.
    fd_ = -1;
}

// On a pipe this blocks until every writing end is closed, so the task must be launched before its
// output is read: until then this process holds a writing end itself.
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
    pipe->init();
    return pipe;
}

void NSPipe::init() {
    // A second init keeps the ends already made, so handles given out before stay valid.
    if (reading_) return;
    int fds[2];
    // Close-on-exec keeps the ends out of unrelated children; a stray copy of the writing end
    // would hold back the reader's end of file.
    if (pipe2(fds, O_CLOEXEC) != 0) raise("NSFileHandleOperationException", std::strerror(errno));
    int reading = aboveStandardStreams(fds[0]);
    int writing = aboveStandardStreams(fds[1]);
    reading_ = objc::make<NSFileHandle>("NSFileHandle");
    reading_->adopt(reading);
    writing_ = objc::make<NSFileHandle>("NSFileHandle");
    writing_->adopt(writing);
}

std::shared_ptr<NSTask> NSTask::new_() {
    return objc::make<NSTask>("NSTask");
}

NSTask::~NSTask() {
    if (pid_ > 0 && !exited_) reap(pid_);
}

// Polls or blocks, depending on `wait`. The status is stored because waitpid hands it out once;
// later calls return at the exited_ test and leave it as it is.
void NSTask::collect(bool wait) {
    if (pid_ <= 0) raise("NSInvalidArgumentException", "task not launched");
    if (exited_) return;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // Possible only when polling: the child still runs.
    if (done == 0) return;
    exited_ = true;
    // A child ended by a signal reports the signal's number, so SIGKILL gives 9; one that calls
    // exit(3) gives 3.
    terminationStatus_ = WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status);
}

void NSTask::waitUntilExit() {
    collect(true);
}

int NSTask::terminationStatus() {
    // Polls, so an ended child can be asked for its status without waitUntilExit; a running one
    // raises instead of blocking.
    collect(false);
    if (!exited_) raise("NSInvalidArgumentException", "task still running");
    return terminationStatus_;
}

void NSTask::launch() {
    // pid_ is set only after a successful spawn, so a failed launch may be tried again, while a
    // launched task cannot be reused.
    if (pid_ > 0) raise("NSInvalidArgumentException", "task already launched");
    if (launchPath_.empty()) raise("NSInvalidArgumentException", "must provide launch path");
    Stream input = streamFor(standardInput_, false);
    Stream output = streamFor(standardOutput_, true);

    std::string program = platform::Environment::current().hostPath(launchPath_);
    // The program sees the path it was started from, so a tool of the device can find its device.
    std::vector<char*> argv;
    // argv points into `program` and arguments_, so neither may change before spawnProgram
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
    // Only after the spawn, since the child needs these ends. If this process kept its writing
    // end, a reader of the output would never see end of file, even after the child ended.
    if (input.closeAfterLaunch) input.closeAfterLaunch->closeFile();
    if (output.closeAfterLaunch) output.closeAfterLaunch->closeFile();
}

// Checks the bytes and copies them unchanged. Bytes that do not fit the encoding give none, but an
// encoding other than these two raises. Empty data gives an empty string.
std::optional<std::string> stringWithData(const Data& data, unsigned long encoding) {
    if (encoding == NSASCIIStringEncoding) {
        for (std::uint8_t byte : data.bytes)
            if (byte >= 0x80) return std::nullopt;
    } else if (encoding == NSUTF8StringEncoding) {
        if (!validUtf8(data.bytes)) return std::nullopt;
    } else {
        raise("NSInvalidArgumentException",
              "unsupported string encoding " + std::to_string(encoding));
    }
    return std::string(data.bytes.begin(), data.bytes.end());
}

namespace {

using objc::Id;
using objc::SEL;

template <class T> std::shared_ptr<T> receiverOf(const Id& self) {
    return objc::receiverAs<T>(self);
}

// The texts of an array of strings, whichever kind of array holds them; a non-string raises.
std::vector<std::string> textsOf(const Id& array) {
    std::vector<Value> values;
    if (const auto* held = foundation::objectsOf(array))
        for (const Id& object : *held)
            values.push_back(unbox(object));
    for (const Id& object : ::objectsOf(array))
        values.push_back(unbox(object));
    // A boxed array replaces whatever was gathered above. `boxed` is named in the if so that it
    // outlives the copy made through `items`.
    if (const Value boxed = unbox(array); const Array* items = boxed.array()) values = *items;
    std::vector<std::string> texts;
    for (const Value& value : values) {
        if (!value.isText()) raise("NSInvalidArgumentException", "an argument is not a string");
        texts.push_back(*value.text());
    }
    return texts;
}

// The unary + turns each lambda into a plain function pointer. The string after it gives the types
// in the runtime's encoding, result first, then self (@) and the selector (:), so "v@:@" returns
// nothing and takes one object. It must be changed together with the lambda's parameters.
void defineTaskMethods(objc::Class task) {
    auto& runtime = objc::Runtime::shared();
    runtime.define(
        task, "setLaunchPath:",
        +[](Id self, SEL, Id path) {
            // A path that is no text becomes the empty string, which launch refuses.
            receiverOf<NSTask>(self)->setLaunchPath(unbox(path).textOr(""));
        },
        "v@:@");
    runtime.define(
        task, "setArguments:",
        +[](Id self, SEL, Id arguments) {
            receiverOf<NSTask>(self)->setArguments(textsOf(arguments));
        },
        "v@:@");
    runtime.define(
        task, "setStandardInput:",
        +[](Id self, SEL, Id input) { receiverOf<NSTask>(self)->setStandardInput(input); }, "v@:@");
    runtime.define(
        task, "setStandardOutput:",
        +[](Id self, SEL, Id output) { receiverOf<NSTask>(self)->setStandardOutput(output); },
        "v@:@");
    runtime.define(
        task, "launch", +[](Id self, SEL) { receiverOf<NSTask>(self)->launch(); }, "v@:");
    runtime.define(
        task, "waitUntilExit", +[](Id self, SEL) { receiverOf<NSTask>(self)->waitUntilExit(); },
        "v@:");
    runtime.define(
        task, "terminationStatus",
        +[](Id self, SEL) { return receiverOf<NSTask>(self)->terminationStatus(); }, "i@:");
    runtime.define(
        task, "processIdentifier",
        +[](Id self, SEL) { return receiverOf<NSTask>(self)->processIdentifier(); }, "i@:");
}

void definePipeMethods(objc::Class pipe, objc::Class handle) {
    auto& runtime = objc::Runtime::shared();
    // The receiver is the class itself and is not used; new_ has already run init on the pipe it
    // answers.
    runtime.defineClassMethod(
        pipe, "pipe", +[](Id, SEL) -> Id { return NSPipe::new_(); }, "@@:");
    runtime.define(
        pipe, "init",
        +[](Id self, SEL) {
            receiverOf<NSPipe>(self)->init();
            return self;
        },
        "@@:");
    runtime.define(
        pipe, "fileHandleForReading",
        +[](Id self, SEL) -> Id { return receiverOf<NSPipe>(self)->fileHandleForReading(); },
        "@@:");
    runtime.define(
        pipe, "fileHandleForWriting",
        +[](Id self, SEL) -> Id { return receiverOf<NSPipe>(self)->fileHandleForWriting(); },
        "@@:");
    runtime.define(
        handle, "readDataToEndOfFile",
        +[](Id self, SEL) {
            return box(Value(receiverOf<NSFileHandle>(self)->readDataToEndOfFile()));
        },
        "@@:");
}

void defineOperationQueueMethods(objc::Class queue) {
    auto& runtime = objc::Runtime::shared();
    runtime.define(
        queue, "setMaxConcurrentOperationCount:",
        +[](Id self, SEL, long count) {
            receiverOf<NSOperationQueue>(self)->setMaxConcurrentOperationCount(count);
        },
        "v@:q");
    runtime.define(
        queue, "addOperationWithBlock:",
        +[](Id self, SEL, Id block) {
            // The lambda holds its own Block, since the operation may run after this method has
            // returned.
            receiverOf<NSOperationQueue>(self)->addOperationWithBlock(
                [run = objc::Block<void()>(block)] { run(); });
        },
        "v@:@?");
    runtime.define(
        queue, "waitUntilAllOperationsAreFinished",
        +[](Id self, SEL) {
            receiverOf<NSOperationQueue>(self)->waitUntilAllOperationsAreFinished();
        },
        "v@:");
}

} // namespace

void registerTaskClasses() {
    auto& runtime = objc::Runtime::shared();
    objc::Class handle =
        runtime.registerClass("NSFileHandle", "NSObject", objc::factoryFor<NSFileHandle>());
    objc::Class pipe = runtime.registerClass("NSPipe", "NSObject", objc::factoryFor<NSPipe>());
    // Both classes must be registered by now, as this defines methods on the pipe and on the
    // handle.
    definePipeMethods(pipe, handle);
    defineTaskMethods(runtime.registerClass("NSTask", "NSObject", objc::factoryFor<NSTask>()));
    defineOperationQueueMethods(runtime.registerClass("NSOperationQueue", "NSObject",
                                                      objc::factoryFor<NSOperationQueue>()));
    // `[[NSString alloc] initWithData:encoding:]`: a new string in place of the allocated one;
    // none when the bytes are not text in the encoding.
    if (objc::Class string = objc::objc_getClass("NSString"))
        runtime.define(
            string, "initWithData:encoding:",
            +[](Id, SEL, Id data, unsigned long encoding) {
                // Kept in a named variable because `bytes` points into it. An argument that is not
                // data gives a null pointer, and so a null object as the answer.
                const Value value = unbox(data);
                const Data* bytes = value.data();
                std::optional<std::string> text =
                    bytes ? stringWithData(*bytes, encoding) : std::nullopt;
                return text ? box(Value(std::move(*text))) : Id();
            },
            "@@:@Q");
}

} // namespace foundation
