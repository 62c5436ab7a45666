#pragma once

// Programs, the pipes between them and the handles that read them.

#include "Foundation/NSArray.h"
#include "Foundation/NSData.h"

namespace objc {

class NSFileHandle : public NSObject {
public:
    static constexpr const char* className = "NSFileHandle";
    using NSObject::NSObject;

    // Waits for the end of the stream.
    NSData readDataToEndOfFile() const { return send<"readDataToEndOfFile", Id>(*this); }
};

class NSPipe : public NSObject {
public:
    static constexpr const char* className = "NSPipe";
    using NSObject::NSObject;

    static NSPipe pipe() { return sendToClass<"pipe", Id>(className); }
    NSFileHandle fileHandleForReading() const { return send<"fileHandleForReading", Id>(*this); }
    NSFileHandle fileHandleForWriting() const { return send<"fileHandleForWriting", Id>(*this); }
};

class NSTask : public NSObject {
public:
    static constexpr const char* className = "NSTask";
    using NSObject::NSObject;

    void setLaunchPath(const NSString& path) const { send<"setLaunchPath:">(*this, path); }
    void setArguments(const NSArray& arguments) const { send<"setArguments:">(*this, arguments); }
    // A pipe or a file handle.
    void setStandardInput(const Id& input) const { send<"setStandardInput:">(*this, input); }
    void setStandardOutput(const Id& output) const { send<"setStandardOutput:">(*this, output); }
    // Raises when the program cannot be started.
    void launch() const { send<"launch">(*this); }
    void waitUntilExit() const { send<"waitUntilExit">(*this); }
    int terminationStatus() const { return send<"terminationStatus", int>(*this); }
    int processIdentifier() const { return send<"processIdentifier", int>(*this); }
};

} // namespace objc
